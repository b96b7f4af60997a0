// The status window as template 140 lays it out. It draws what the rules set and reports what
// the user does as events; it never hides, closes or ends itself.
#pragma once

#include <QDialog>
#include <map>

#include "gui/CommandMenu.h"
#include "gui/DialogTemplate.h"
#include "monitor/MonitorView.h"
#include "monitor/WindowEvents.h"
#include "transport/Build.h"

class QLabel;
class QPushButton;

namespace gui {

class PictureButton;

class MonitorDialog : public QDialog {
    Q_OBJECT

  public:
    MonitorDialog(transport::Build build, monitor::WindowEvents& events, QWidget* parent = nullptr);

    void SetTexts(const monitor::Texts& texts);
    void SetPicture(monitor::Picture picture);
    void SetButtons(const monitor::Buttons& buttons);

    // The control of the template with this id; null when the build has none.
    QWidget* Control(int id) const;
    CommandMenu& ContextMenu() { return menu_; }

    // The dialog's own font: the desktop's, no larger than the original's size allows.
    static QFont DialogFont();

  signals:
    // Moved, resized, shown, hidden, minimized or restored.
    void windowChanged();

  public slots:
    void reject() override;

  protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    QWidget* MakeControl(const ControlTemplate& control);
    void Post(monitor::Event::Kind kind, int id = 0);
    void SetText(int id, const std::string& text);
    void SetButtonShown(int id, bool shown);

    monitor::WindowEvents& events_;
    std::map<int, QWidget*> controls_;
    CommandMenu menu_;
};

}  // namespace gui

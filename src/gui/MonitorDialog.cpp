/*
 * Builds the status window from the build's dialog template, scaling each control through the
 * dialog font, and keeps the controls in a map keyed by template id. User actions are not acted on
 * here. Button and picture clicks, Enter, Escape, the close box, minimizing and the context menu's
 * items are posted as events to the window's queue, while SetTexts, SetPicture and SetButtons
 * update what is shown. Moves, resizes, shows, hides and window-state changes emit windowChanged.
 */
#include "gui/MonitorDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "gui/DialogTemplate.h"
#include "gui/DialogUnits.h"
#include "gui/DisplayText.h"
#include "gui/PictureButton.h"
#include "gui/Resources.h"

namespace gui {
namespace {

// The original's 8-point dialog font was about 11 pixels high; 9 points is the nearest size at
// which the simplified-Chinese fallback glyphs stay legible.
constexpr qreal kLargestPointSize = 9.0;

constexpr Qt::WindowFlags kWindowFlags = Qt::Window | Qt::CustomizeWindowHint |
                                         Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                         Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;

}  // namespace

QFont MonitorDialog::DialogFont() {
    QFont font = QApplication::font();
    // The application font is only ever shrunk to 9 points, never enlarged. A font set in pixels
    // reports -1 here and is kept as it is.
    if (font.pointSizeF() > kLargestPointSize) font.setPointSizeF(kLargestPointSize);
    return font;
}

MonitorDialog::MonitorDialog(transport::Build build, monitor::WindowEvents& events, QWidget* parent)
    : QDialog(parent, kWindowFlags), events_(events), menu_(events, this) {
    const DialogTemplate dialog = DialogTemplate::StatusWindow(build);
    // The font must be set before DialogUnits reads font(), because every size and position below
    // is derived from it.
    setFont(DialogFont());
    const DialogUnits units(font());
    setWindowTitle(QString::fromUtf8(dialog.caption));
    setWindowIcon(Resources::Window());
    // Example: with an average width of 6 and a height of 13 pixels, 300 x 190 units become 450 x
    // 309 pixels (190 * 13 / 8 = 308.75, rounded).
    setFixedSize(units.X(dialog.units.width()), units.Y(dialog.units.height()));

    for (const ControlTemplate& c : dialog.controls) {
        QWidget* control = MakeControl(c);
        control->setGeometry(units.Rect(c.units));
        if (c.hidden) control->hide();
        // Ids are unique in the template; a duplicate would make the earlier widget unreachable
        // through Control.
        controls_[c.id] = control;
    }

    // The casts rely on the template giving kDetailId the Text kind and kPictureId the Picture
    // kind, and both ids exist in either build.
    auto* detail = static_cast<QLabel*>(Control(kDetailId));
    QPalette blue = detail->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    detail->setPalette(blue);
    // Focus starts on Close, so a plain Enter clicks it through keyPressEvent.
    Control(kCloseId)->setFocus();
}

QWidget* MonitorDialog::MakeControl(const ControlTemplate& c) {
    using Kind = ControlTemplate::Kind;
    const QString text = QString::fromUtf8(c.text);
    if (c.kind == Kind::Picture) {
        auto* picture = new PictureButton(this);
        // A click on the picture posts a Command with kPictureId, the same way the push buttons
        // post their own ids.
        connect(picture, &QAbstractButton::clicked, this,
                [this, id = c.id] { Post(monitor::Event::Kind::Command, id); });
        return picture;
    }
    if (c.kind == Kind::Text) {
        auto* label = new QLabel(text, this);
        // Plain text, so a status string containing "<" is never read as rich text.
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setWordWrap(true);
        return label;
    }
    auto* button = new QPushButton(text, this);
    button->setDefault(c.kind == Kind::DefaultButton);
    connect(button, &QPushButton::clicked, this,
            [this, id = c.id] { Post(monitor::Event::Kind::Command, id); });
    return button;
}

QWidget* MonitorDialog::Control(int id) const {
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : found->second;
}

void MonitorDialog::SetTexts(const monitor::Texts& texts) {
    SetText(kTitleId, texts.title);
    SetText(kDetailId, texts.detail);
    SetText(kIsolatorId, texts.isolator);
    SetText(kAuthId, texts.auth);
}

void MonitorDialog::SetText(int id, const std::string& text) {
    // An id absent from this build's template, such as kAuthId in the network build, yields null
    // and its text is dropped.
    if (auto* label = qobject_cast<QLabel*>(Control(id))) label->setText(DisplayText(text));
}

void MonitorDialog::SetPicture(monitor::Picture picture) {
    static_cast<PictureButton*>(Control(kPictureId))->SetPicture(picture);
}

void MonitorDialog::SetButtons(const monitor::Buttons& buttons) {
    SetButtonShown(kContinueErrorId, buttons.continueError);
    SetButtonShown(kContinueWarningId, buttons.continueWarning);
    SetButtonShown(kCancelJobId, buttons.cancelJob);
    SetButtonShown(kCloseId, buttons.close);
}

void MonitorDialog::SetButtonShown(int id, bool shown) {
    // Buttons are hidden rather than disabled, and keyPressEvent's focus check requires isVisible,
    // so Enter never clicks a hidden button.
    Control(id)->setVisible(shown);
}

void MonitorDialog::Post(monitor::Event::Kind kind, int id) {
    events_.Post({kind, id});
}

void MonitorDialog::reject() {
    // Escape and other rejects do not hide the dialog: only a Cancel event is posted, and the
    // window stays as it is.
    Post(monitor::Event::Kind::Cancel);
}

bool MonitorDialog::event(QEvent* event) {
    // The base class handles the event first, so windowChanged fires after Qt has applied the new
    // geometry or visibility.
    const bool handled = QDialog::event(event);
    switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            emit windowChanged();
            break;
        default:
            break;
    }
    return handled;
}

void MonitorDialog::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // Masking KeypadModifier lets keypad Enter count. Enter with Shift, Ctrl or Alt, and every
    // other key, go to QDialog's own handling.
    if (!enter || modifiers != Qt::NoModifier) {
        QDialog::keyPressEvent(event);
        return;
    }
    // Enter presses the push button that has the focus, as on Windows, else the default one.
    auto* focused = qobject_cast<QPushButton*>(focusWidget());
    if (focused && focused->isVisible() && focused->isEnabled()) {
        focused->click();
    } else {
        // Without a visible, enabled push button in focus, Enter posts the Close button's command
        // directly.
        Post(monitor::Event::Kind::Command, kCloseId);
    }
}

void MonitorDialog::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window open; the close box only posts a Close event.
    event->ignore();
    Post(monitor::Event::Kind::Close);
}

void MonitorDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    // Only the change into the minimized state posts Minimized; a state change while already
    // minimized does not post it again.
    if (isMinimized() && !(change->oldState() & Qt::WindowMinimized)) {
        Post(monitor::Event::Kind::Minimized);
    }
    emit windowChanged();
}

void MonitorDialog::contextMenuEvent(QContextMenuEvent* event) {
    // The menu pops up at the pointer's global position, and its items post their Command events
    // on their own.
    menu_.popup(event->globalPos());
}

}  // namespace gui

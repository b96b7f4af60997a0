#include "gui/QtMonitorView.h"

#include <QCursor>
#include <QScreen>
#include <QWindow>

#include "gui/DialogTemplate.h"
#include "gui/DisplayText.h"
#include "gui/X11Hints.h"

namespace gui {
namespace {

// How often the notification area's presence and the screen are looked at again.
constexpr int kTickMilliseconds = 1000;

}  // namespace

QtMonitorView::QtMonitorView(transport::Build build, monitor::WindowEvents& events, Options options)
    : dialog_(build, events),
      tray_(events, std::move(options.trayProbe)),
      trayMenu_(events),
      timers_(events),
      notifier_(events, std::move(options.bus)) {
    QObject::connect(&tick_, &QTimer::timeout, &receiver_, [this] { Tick(); });
    QObject::connect(&dialog_, &MonitorDialog::windowChanged, &receiver_, [this] {
        KeepAnchor();
        TakeSnapshot();
    });
    tick_.start(kTickMilliseconds);
    TakeSnapshot();
}

QtMonitorView::~QtMonitorView() {
    open_ = false;
}

bool QtMonitorView::Exec() {
    if (!ended_) loop_.exec();
    return ended_;
}

void QtMonitorView::Close() {
    open_ = false;
    tick_.stop();
    timers_.StopAll();
}

void QtMonitorView::Queue(std::function<void()> command) {
    if (!open_) return;
    QMetaObject::invokeMethod(
        &receiver_,
        [this, command = std::move(command)] {
            if (!open_) return;
            command();
            TakeSnapshot();
        },
        Qt::QueuedConnection);
}

void QtMonitorView::Tick() {
    tray_.Check();
    KeepAnchor();
    TakeSnapshot();
}

QSize QtMonitorView::FrameSize() {
    if (const QWindow* window = dialog_.windowHandle()) {
        const QMargins now = window->frameMargins();
        if (!now.isNull()) margins_ = now;
    }
    return dialog_.size().grownBy(margins_);
}

void QtMonitorView::KeepAnchor() {
    // The frame's margins are known only once the window was mapped: a Move made before that
    // counted without them, so its bottom-right corner is put right again.
    if (!anchor_ || !open_) return;
    const QSize frame = FrameSize();
    if (frame == anchorFrame_) return;
    anchorFrame_ = frame;
    MoveFrame(*anchor_ - QPoint(frame.width(), frame.height()));
}

void QtMonitorView::MoveFrame(const QPoint& topLeft) {
    // QWidget::move turns the frame's corner into the client's with the frame Qt knows, and Qt
    // knows none for a window that moved while the window manager had let go of it (hidden):
    // shown and placed again, the frame landed a border's width too far left and a title bar's
    // height too far up. So the client is placed, with the frame seen last. Hidden, or before
    // any frame was seen (and without a window manager), QWidget::move is right or put right
    // by KeepAnchor.
    QWindow* window = dialog_.windowHandle();
    if (window && dialog_.isVisible() && !margins_.isNull()) {
        window->setPosition(topLeft + QPoint(margins_.left(), margins_.top()));
    } else {
        dialog_.move(topLeft);
    }
}

void QtMonitorView::TakeSnapshot() {
    const QScreen* screen = dialog_.screen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    const QSize frame = FrameSize();
    const std::lock_guard lock(mutex_);
    geometry_.workArea = {area.left(), area.top(), area.left() + area.width(),
                          area.top() + area.height()};
    geometry_.frameWidth = frame.width();
    geometry_.frameHeight = frame.height();
    minimized_ = dialog_.isMinimized();
    trayAvailable_ = tray_.Available();
}

void QtMonitorView::ApplyTopmost(bool topmost) {
    Qt::WindowFlags flags = dialog_.windowFlags();
    if (flags.testFlag(Qt::WindowStaysOnTopHint) == topmost) return;
    flags.setFlag(Qt::WindowStaysOnTopHint, topmost);
    // setWindowFlags would hide the window and show it again; the window system alone is told.
    dialog_.overrideWindowFlags(flags);
    if (QWindow* window = dialog_.windowHandle()) window->setFlags(flags);
    if (dialog_.isVisible()) dialog_.raise();
}

void QtMonitorView::ShowNormal() {
    Queue([this] {
        if (!dialog_.isVisible()) AskToMapNormal(dialog_);
        dialog_.showNormal();
        dialog_.raise();
        dialog_.activateWindow();
    });
}

void QtMonitorView::Hide() {
    Queue([this] { dialog_.hide(); });
}

void QtMonitorView::ShowMinimized() {
    Queue([this] { dialog_.showMinimized(); });
}

void QtMonitorView::Move(int x, int y) {
    Queue([this, x, y] {
        const QSize frame = FrameSize();
        anchor_ = QPoint(x + frame.width(), y + frame.height());
        anchorFrame_ = frame;
        MoveFrame(QPoint(x, y));
        dialog_.raise();
    });
}

void QtMonitorView::SetTopmost(bool topmost) {
    Queue([this, topmost] { ApplyTopmost(topmost); });
}

void QtMonitorView::SetTexts(const monitor::Texts& texts) {
    Queue([this, texts] { dialog_.SetTexts(texts); });
}

void QtMonitorView::SetPicture(monitor::Picture picture) {
    Queue([this, picture] { dialog_.SetPicture(picture); });
}

void QtMonitorView::SetButtons(const monitor::Buttons& buttons) {
    Queue([this, buttons] { dialog_.SetButtons(buttons); });
}

void QtMonitorView::Repaint() {
    Queue([this] {
        // Nobody sees a minimized window (the poll keeps it so where there is no notification
        // area), yet the offscreen platform would paint it whole at every poll. A change made
        // meanwhile marks itself dirty and is drawn when the window is restored.
        if (dialog_.isMinimized()) return;
        for (QWidget* child : dialog_.findChildren<QWidget*>()) child->update();
        dialog_.update();
    });
}

monitor::ScreenGeometry QtMonitorView::Geometry() const {
    const std::lock_guard lock(mutex_);
    return geometry_;
}

bool QtMonitorView::IsMinimized() const {
    const std::lock_guard lock(mutex_);
    return minimized_;
}

bool QtMonitorView::TrayAvailable() const {
    const std::lock_guard lock(mutex_);
    return trayAvailable_;
}

void QtMonitorView::AddTrayIcon(const monitor::TrayState& state) {
    Queue([this, state] { tray_.Add(state); });
}

void QtMonitorView::UpdateTrayIcon(const monitor::TrayState& state) {
    Queue([this, state] { tray_.Update(state); });
}

void QtMonitorView::RemoveTrayIcon() {
    Queue([this] { tray_.Remove(); });
}

void QtMonitorView::OpenTrayMenu() {
    Queue([this] { trayMenu_.popup(QCursor::pos()); });
}

void QtMonitorView::StartTimer(int id, int milliseconds) {
    Queue([this, id, milliseconds] { timers_.Start(id, milliseconds); });
}

void QtMonitorView::StopTimer(int id) {
    Queue([this, id] { timers_.Stop(id); });
}

void QtMonitorView::Notify(const std::string& title, const std::string& body) {
    Queue([this, title, body] { notifier_.Notify(DisplayText(title), DisplayText(body)); });
}

void QtMonitorView::EndDialog() {
    Queue([this] {
        ended_ = true;
        Close();
        trayMenu_.close();
        dialog_.ContextMenu().close();
        dialog_.hide();
        loop_.exit();
    });
}

}  // namespace gui

#include "gui/Resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE names a function at global scope: a static library's resources are not
// registered on their own.
static void InitResources() {
    Q_INIT_RESOURCE(resources);
}

namespace gui {
namespace {

QString PictureName(monitor::Picture picture) {
    switch (picture) {
        case monitor::Picture::Error:
            return QStringLiteral("status-error");
        case monitor::Picture::Warning:
            return QStringLiteral("status-warning");
        case monitor::Picture::Normal:
            break;
    }
    return QStringLiteral("status-normal");
}

QString TrayName(monitor::TrayState::Mark mark) {
    switch (mark) {
        case monitor::TrayState::Mark::Error:
            return QStringLiteral("tray-error");
        case monitor::TrayState::Mark::Warning:
            return QStringLiteral("tray-warning");
        case monitor::TrayState::Mark::None:
            break;
    }
    return QStringLiteral("tray");
}

}  // namespace

void Resources::Load() {
    static const bool loaded = (InitResources(), true);
    (void)loaded;
}

QPixmap Resources::Picture(monitor::Picture picture, qreal devicePixelRatio) {
    Load();
    const bool sharp = devicePixelRatio > 1.0;
    QPixmap pixmap(QStringLiteral(":/kmx4410rs/%1%2.png")
                       .arg(PictureName(picture), sharp ? QStringLiteral("@2x") : QString()));
    if (sharp) pixmap.setDevicePixelRatio(2.0);
    return pixmap;
}

QIcon Resources::Tray(monitor::TrayState::Mark mark) {
    Load();
    // One icon per mark for the whole run: Qt caches an icon's drawings under the icon's own
    // key, so a new QIcon at every change of state left another set in the pixmap cache each
    // time (the memory of a window in the tray for a day grew with every state it showed).
    // QIcon finds the @2x drawing beside the file by itself.
    using Mark = monitor::TrayState::Mark;
    const auto load = [](Mark m) {
        return QIcon(QStringLiteral(":/kmx4410rs/%1.png").arg(TrayName(m)));
    };
    static const QIcon none = load(Mark::None), error = load(Mark::Error),
                       warning = load(Mark::Warning);
    return mark == Mark::Error ? error : mark == Mark::Warning ? warning : none;
}

}  // namespace gui

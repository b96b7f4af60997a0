// Dialog template 140 of the status window, in dialog units, for each build.
#pragma once

#include <QRect>
#include <QSize>
#include <vector>

#include "transport/Build.h"

namespace gui {

inline constexpr int kPictureId = 1401;
inline constexpr int kTitleId = 1402;
inline constexpr int kDetailId = 1403;
inline constexpr int kContinueErrorId = 1424;
inline constexpr int kContinueWarningId = 1425;
inline constexpr int kCancelJobId = 1426;
inline constexpr int kCloseId = 1427;
inline constexpr int kIsolatorId = 1428;
inline constexpr int kAuthId = 1429;

struct ControlTemplate {
    enum class Kind { Picture, Text, Button, DefaultButton };
    int id = 0;
    Kind kind = Kind::Text;
    QRect units;
    const char* text = "";  // UTF-8
    bool hidden = false;    // at creation
};

struct DialogTemplate {
    QSize units;
    const char* caption = "";  // UTF-8
    std::vector<ControlTemplate> controls;

    static DialogTemplate StatusWindow(transport::Build build);
};

}  // namespace gui

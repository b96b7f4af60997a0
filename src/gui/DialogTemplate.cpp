/*
 * Lays out the status window in dialog units for the USB or network build. The picture, title and
 * detail controls are shared. The USB build adds an extra text above the isolator text, and four
 * buttons come last, three of them hidden at creation.
 */
#include "gui/DialogTemplate.h"

namespace gui {

DialogTemplate DialogTemplate::StatusWindow(transport::Build build) {
    using Kind = ControlTemplate::Kind;
    const bool usb = build == transport::Build::Usb;
    const char* const jam = "Paper Jam";
    const char* const remove = "Remove jammed paper and close top cover.";
    DialogTemplate t;
    t.units = {300, 190};
    t.caption = usb ? "KMX4410RS打印机状态监视" : "KMX4410RS_NET打印机状态监视";
    t.controls = {
        {kPictureId, Kind::Picture, {10, 10, 70, 62}, "image", false},
        // The title always has two lines (the state, then its code): two lines high, not the
        // original's one, which cut the code off.
        {kTitleId, Kind::Text, {75, 13, 200, 16}, jam, false},
        {kDetailId, Kind::Text, {75, 30, 200, 32}, remove, false},
    };
    if (usb) {
        // The network build has no kAuthId control, so MonitorDialog::SetText finds no label for
        // that id and skips its text.
        t.controls.push_back({kAuthId, Kind::Text, {75, 75, 200, 16}, remove, false});
        t.controls.push_back({kIsolatorId, Kind::Text, {75, 91, 200, 8}, jam, false});
    } else {
        t.controls.push_back({kIsolatorId, Kind::Text, {75, 75, 200, 16}, remove, false});
    }
    for (const ControlTemplate& button : {
             // Both continue buttons occupy the same rectangle, so showing both at once would
             // overlap them.
             ControlTemplate{
                 kContinueErrorId, Kind::Button, {120, 148, 70, 14}, "继续打印&t", true},
             ControlTemplate{
                 kContinueWarningId, Kind::Button, {120, 148, 70, 14}, "继续打印&R", true},
             ControlTemplate{kCancelJobId, Kind::Button, {204, 148, 70, 14}, "取消打印&l", true},
             ControlTemplate{kCloseId, Kind::DefaultButton, {205, 168, 70, 14}, "关闭&C", false},
         }) {
        t.controls.push_back(button);
    }
    return t;
}

}  // namespace gui

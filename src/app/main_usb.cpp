#include "app/MonitorMain.h"

// Starts the USB build of the monitor, which reaches the printer through the USB device layer.
int main(int argc, char** argv) {
    return app::MonitorMain(transport::Build::Usb, argc, argv);
}

/*
 * Starts the network build of the monitor, which reaches the printer over UDP.
 */
#include "app/MonitorMain.h"

int main(int argc, char** argv) {
    return app::MonitorMain(transport::Build::Network, argc, argv);
}

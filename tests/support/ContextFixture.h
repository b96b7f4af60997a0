// A printer context over a scripted channel in a temporary root.
#pragma once

#include <filesystem>

#include "context/CPPL_W3.h"
#include "platform/Folders.h"
#include "platform/ProfileStore.h"
#include "platform/Sleeper.h"
#include "platform/Trace.h"
#include "support/ScriptedChannel.h"
#include "support/TempDir.h"
#include "transport/CNorvUsb.h"

namespace testsupport {

// Counts the waits without sleeping, so a test runs at full speed and can check how many times the
// code waited.
class CountingSleeper : public platform::Sleeper {
  public:
    int sleeps = 0;
    void SleepMilliseconds(int) override { ++sleeps; }
};

// Members are built in the order they are declared: folders use root, transport uses channel,
// profile, folders and trace, and context uses transport. Moving a field above one it needs would
// pass it an object not yet built.
class ContextFixture {
  public:
    explicit ContextFixture(transport::Build build = transport::Build::Usb,
                            context::MessageBox* messageBox = nullptr)
        : folders(root.path()),
          transport(build, channel, profile, SmdPath(folders, build), trace),
          context({folders, profile, sleeper, platform::NeverStop(), messageBox}, build,
                  transport) {
        // What the driver's installation makes.
        std::filesystem::create_directories(folders.ProgramFiles() + "/VELM/KMX4410RS");
        // The "3" folder under the printer driver folder is made as well.
        std::filesystem::create_directories(folders.PrinterDriver() + "/3");
        // The transport is connected before any test step runs.
        transport.Connect(0);
    }

    static std::string SmdPath(const platform::Folders& f, transport::Build build) {
        // The USB build and the network build each have their own SMD file.
        return f.ProgramFiles() + "/VELM/KMX4410RS/" +
               (build == transport::Build::Usb ? "KMX4410RS_SMD.DAT" : "KMX4410RS_SMD_NET.DAT");
    }
    std::string Smd(std::string_view section, std::string_view key,
                    const char* def = "<missing>") const {
        // Reads from the SMD file the context uses; the "<missing>" default lets a test tell a key
        // that is absent from one set to an empty value.
        return profile.ReadString(context.m_szSmdFile, section, key, def, 1024);
    }

    TempDir root;
    platform::Folders folders;
    platform::ProfileStore profile;
    platform::Trace trace;
    CountingSleeper sleeper;
    ScriptedChannel channel;
    transport::CNorvUsb transport;
    context::CPPL_W3 context;
};

}  // namespace testsupport

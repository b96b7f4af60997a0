#pragma once

namespace platform {
class Folders;
class ProfileStore;
class Sleeper;
class StopRequest;
}  // namespace platform

namespace context {

class MessageBox;

// What the printer context needs of the platform.
struct ContextPlatform {
    const platform::Folders& folders;
    const platform::ProfileStore& profile;
    platform::Sleeper& sleeper;
    const platform::StopRequest& stop;  // the query and command lists end early once made
    MessageBox* messageBox = nullptr;   // the command mode's failure message; may be absent
};

}  // namespace context

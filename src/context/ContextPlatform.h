#pragma once

namespace platform {
class Folders;
class ProfileStore;
class Sleeper;
class Trace;
}  // namespace platform

namespace context {

class MessageBox;

// What the printer context needs of the platform.
struct ContextPlatform {
    const platform::Folders& folders;
    const platform::ProfileStore& profile;
    platform::Sleeper& sleeper;
    MessageBox* messageBox = nullptr;  // the command mode's failure message; may be absent
};

}  // namespace context

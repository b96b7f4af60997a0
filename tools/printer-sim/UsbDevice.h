// The simulated USB device: a folder with hardware_id and the FIFOs PIPE00 (commands in)
// and PIPE01 (answers out). The folder goes away with the object.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "printer-sim/FileDescriptor.h"

namespace printersim {

class UsbDevice {
  public:
    // Makes the folder (it may exist if it holds nothing but the device's own files), writes
    // hardware_id and opens both FIFOs. Throws std::system_error or std::runtime_error.
    UsbDevice(std::string folder, const std::string& hardwareId);
    ~UsbDevice();
    UsbDevice(const UsbDevice&) = delete;
    UsbDevice& operator=(const UsbDevice&) = delete;

    int commandFd() const { return m_commands.get(); }

    // Everything the monitor has written since the last call, or nothing.
    std::optional<std::string> ReadCommand();

    // One atomic write of at most PIPE_BUF bytes; false when the pipe is full.
    bool Write(std::string_view block);

    // True when the monitor has read everything written to PIPE01.
    bool Drained() const;

    // The blocks cut so that each fits one atomic pipe write.
    static std::vector<std::string> FitToPipe(const std::vector<std::string>& blocks);

  private:
    void Prepare(const std::string& hardwareId);
    void Remove() noexcept;
    std::string Path(const char* name) const { return m_folder + "/" + name; }

    std::string m_folder;
    FileDescriptor m_commands;
    FileDescriptor m_answers;
};

}  // namespace printersim

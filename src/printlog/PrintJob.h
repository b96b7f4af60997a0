// The print job the driver leaves in section PRINT of the network SMD file, as the field
// values of one row of the print log.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {
class ProfileStore;
}

namespace printlog {

// Texts were read into buffers of 260 wide characters.
inline constexpr std::size_t kMaxTextCharacters = 259;

// (field name, text value) in the order the fields are set.
using PrintJob = std::vector<std::pair<std::string_view, std::string>>;

// Reads the seven keys of section PRINT: texts decoded from code page 936 to UTF-8 and cut
// to 259 characters, numbers as decimal text. Missing keys give "" and "0".
PrintJob ReadPrintJob(const platform::ProfileStore& profiles, const std::string& smdFile);

// The first `limit` characters (code points) of a UTF-8 text.
std::string_view CutToCharacters(std::string_view utf8, std::size_t limit);

}  // namespace printlog

// Making a file that must not exist yet: whole or not at all, and never over one that another
// program made meanwhile.
#pragma once

#include <sys/types.h>
#include <string>
#include <string_view>

namespace setup {

enum class NewFileOutcome { Made, Exists, Failed };

// Writes content to a temporary file beside path, then moves it to path unless path exists.
// Failed leaves the reason in error.
NewFileOutcome WriteNewFile(const std::string& path, std::string_view content, mode_t mode,
                            std::string& error);

// Moves a finished temporary file to path unless path exists; the temporary file is gone
// afterwards in every case.
NewFileOutcome PlaceNewFile(const std::string& temporary, const std::string& path,
                            std::string& error);

// mkdir -p; false with the reason.
bool MakeFolders(const std::string& path, std::string& error);

}  // namespace setup

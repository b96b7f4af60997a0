#pragma once

#include <string>

namespace platform {

// "Set the attributes to normal": an existing file becomes writable for its owner.
// A missing file stays missing; failures are ignored by the callers.
bool SetAttributesNormal(const std::string& path);

}  // namespace platform

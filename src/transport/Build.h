#pragma once

namespace transport {

// The two monitors are one program built twice; the build is fixed in each main().
enum class Build { Usb, Network };

}  // namespace transport

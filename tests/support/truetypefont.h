#pragma once

#include <string>
#include <string_view>

// The TrueType font of the tests: DejaVu Sans from Debian's
// fonts-dejavu-core. Tests copy it into their scratch work directory; it is
// never kept in the repository.
inline constexpr std::string_view kDejaVuSansPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The font file's bytes; throws std::runtime_error when it is not installed.
std::string readDejaVuSans();

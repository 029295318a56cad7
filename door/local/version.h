// The release as the programs show it, from the CMake project version (LNR_VERSION, a compile
// definition of every target), so a new release changes one line.
#pragma once

#include <string_view>

#ifndef LNR_VERSION
#error "LNR_VERSION comes from CMakeLists.txt"
#endif

// As a literal, for texts that are literals themselves (the templates' art).
#define LNR_VERSION_TAG "v" LNR_VERSION

namespace lnr {

inline constexpr std::string_view kDoorTitleText = "LaNeRoLLeR/" LNR_VERSION_TAG;  // "LaNeRoLLeR/v1.01"
inline constexpr std::string_view kBanterTitleText = " Bowlers Online Banter " LNR_VERSION " ";

}  // namespace lnr

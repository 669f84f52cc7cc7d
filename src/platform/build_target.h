// The system and processor the program was built for, named as administrators name them.
#pragma once

#include <string_view>

namespace platform {

#if defined(_WIN32)
inline constexpr std::string_view kBuildSystem = "windows";
#else
inline constexpr std::string_view kBuildSystem = "linux";
#endif

#if defined(__x86_64__) || defined(_M_X64)
inline constexpr std::string_view kBuildArchitecture = "amd64";
#elif defined(__aarch64__) || defined(_M_ARM64)
inline constexpr std::string_view kBuildArchitecture = "arm64";
#else
inline constexpr std::string_view kBuildArchitecture = "unknown";
#endif

}  // namespace platform

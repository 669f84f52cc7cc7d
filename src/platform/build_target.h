// The system and processor the program was built for, named as administrators name them (the
// names of cmake/linux_architectures.list).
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
#elif defined(__powerpc64__) && defined(__LITTLE_ENDIAN__)
inline constexpr std::string_view kBuildArchitecture = "ppc64le";
#elif defined(__s390x__)
inline constexpr std::string_view kBuildArchitecture = "s390x";
#else
inline constexpr std::string_view kBuildArchitecture = "unknown";
#endif

}  // namespace platform

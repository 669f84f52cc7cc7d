# Cross-compiling the Linux program for another architecture of the table
# (linux_architectures.list) with Debian's cross compiler; HOV_LINUX_ARCH names its row:
#   cmake -S . -B build-s390x -G Ninja -DHOV_LINUX_ARCH=s390x \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-linux.cmake
# The target's libraries (OpenSSL, zlib, c-ares, GoogleTest) are Debian's packages of that
# architecture, unpacked by scripts/deps.sh into the architecture's sysroot,
# /opt/hov-sysroots/NAME (HOV_SYSROOT); the C and C++ libraries are the cross compiler's own.
# Headers that do not depend on the architecture, Boost's among them, are the host's.
if(NOT HOV_LINUX_ARCH)
  message(FATAL_ERROR "toolchain-linux.cmake: HOV_LINUX_ARCH names no architecture "
                      "(a name of cmake/linux_architectures.list)")
endif()
# CMake reads this file again for every test project it builds; the name goes along.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES HOV_LINUX_ARCH)
include(${CMAKE_CURRENT_LIST_DIR}/linux_architectures.cmake)
hov_linux_architecture(name ${HOV_LINUX_ARCH})

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${HOV_ARCH_PROCESSOR})
set(CMAKE_C_COMPILER ${HOV_ARCH_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${HOV_ARCH_TRIPLE}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${HOV_ARCH_TRIPLE})

# The sysroot's headers come before the host's (whose OpenSSL may be another version), its
# libraries are the ones linked, and GoogleTest's CMake package is found there and only there.
set(HOV_SYSROOT /opt/hov-sysroots/${HOV_LINUX_ARCH})
if(NOT EXISTS ${HOV_SYSROOT}/packages.tsv)
  message(FATAL_ERROR "no ${HOV_SYSROOT} (scripts/deps.sh ${HOV_LINUX_ARCH} makes it)")
endif()
foreach(language C CXX)
  set(CMAKE_${language}_STANDARD_INCLUDE_DIRECTORIES
      ${HOV_SYSROOT}/usr/include/${HOV_ARCH_TRIPLE} ${HOV_SYSROOT}/usr/include)
endforeach()
set(HOV_SYSROOT_LIBRARIES ${HOV_SYSROOT}/usr/lib/${HOV_ARCH_TRIPLE})
set(CMAKE_EXE_LINKER_FLAGS_INIT -L${HOV_SYSROOT_LIBRARIES})
set(CMAKE_FIND_ROOT_PATH ${HOV_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# Test programs run under user-mode QEMU, named here rather than left to binfmt_misc, which a
# machine may not have registered. CTest puts the emulator in front of every cross-built test
# program, the listing of GoogleTest's cases included.
find_program(HOV_QEMU qemu-${HOV_ARCH_PROCESSOR}-static)
if(HOV_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${HOV_QEMU})
endif()

# Boost is used header-only: its headers are the same for every target, and the host's CMake
# package files describe the host's libraries, so they are not read.
set(Boost_NO_BOOST_CMAKE ON)

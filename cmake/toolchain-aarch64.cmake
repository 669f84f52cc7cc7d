# Cross-compiling the Linux program for 64-bit ARM with Debian's cross compiler. The target's
# libraries (OpenSSL, zlib, GoogleTest) are Debian's arm64 packages installed side by side with
# the host's (multiarch, under /usr/lib/aarch64-linux-gnu); headers that do not depend on the
# architecture, Boost's among them, are the host's.
#   cmake -S . -B build-arm64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-aarch64.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(HOV_CROSS_TRIPLE aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${HOV_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${HOV_CROSS_TRIPLE}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${HOV_CROSS_TRIPLE})

# Test programs run under user-mode QEMU, named here rather than left to binfmt_misc, which a
# machine may not have registered. CTest puts the emulator in front of every cross-built test
# program, the listing of GoogleTest's cases included.
find_program(HOV_QEMU_AARCH64 qemu-aarch64-static)
if(HOV_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${HOV_QEMU_AARCH64})
endif()

# Boost is used header-only: its headers are the same for every target, and the host's CMake
# package files describe the host's libraries, so they are not read.
set(Boost_NO_BOOST_CMAKE ON)

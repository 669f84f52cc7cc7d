# Cross-compiling the 64-bit Windows console program with mingw-w64 (POSIX thread model, so
# std::thread and std::mutex work as on Linux).
#   cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(HOV_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${HOV_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${HOV_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${HOV_MINGW_TRIPLE}-windres)

# Libraries and headers (zlib among them) come from the mingw sysroot only; programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${HOV_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Boost is used header-only, and its headers are the same for every target. /usr/include itself
# must never reach the compiler's search path (glibc's headers would shadow the Windows ones),
# so the build gets a private include directory holding only a link to /usr/include/boost.
get_property(HOV_IN_TRY_COMPILE GLOBAL PROPERTY IN_TRY_COMPILE)
if(NOT HOV_IN_TRY_COMPILE)
  set(HOV_BOOST_INCLUDE_DIR ${CMAKE_BINARY_DIR}/boost-include)
  if(NOT EXISTS ${HOV_BOOST_INCLUDE_DIR}/boost/version.hpp)
    file(MAKE_DIRECTORY ${HOV_BOOST_INCLUDE_DIR})
    file(CREATE_LINK /usr/include/boost ${HOV_BOOST_INCLUDE_DIR}/boost SYMBOLIC)
  endif()
  set(Boost_NO_BOOST_CMAKE ON)
  set(Boost_INCLUDE_DIR ${HOV_BOOST_INCLUDE_DIR} CACHE PATH "Boost headers for the Windows build")
endif()

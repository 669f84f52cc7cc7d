# Compiler and linker flags shared by every target of the project.

set(HOV_WARNINGS -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wpedantic -Wformat=2 -Wcast-align
    -Wimplicit-fallthrough)

# The fuzz build (clang): every library gets libFuzzer's coverage hooks and the sanitizers.
if(HOV_FUZZ)
  set(HOV_SANITIZE ON)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

add_compile_options(-fno-plt -fstack-protector-strong -fPIE)
if(NOT WIN32)
  # Stack probes: a large frame cannot step over the guard page into another mapping.
  add_compile_options(-fstack-clash-protection)
endif()
# Bounds checks in the standard library: an index out of range aborts instead of reading past.
add_compile_definitions(_GLIBCXX_ASSERTIONS)
if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug" AND NOT HOV_SANITIZE)
  add_compile_definitions(_FORTIFY_SOURCE=2)
endif()
add_compile_definitions(BOOST_ASIO_NO_DEPRECATED)

# Paths in the objects (file names in assertion messages, debug information) are written relative
# to the checkout and the build folder, so that builds of one commit in two folders give the
# same bytes.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=
                    -ffile-prefix-map=${PROJECT_BINARY_DIR}/=)

if(HOV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

# Warnings apply to the project's own targets only (third-party headers are system headers).
function(hov_warnings target)
  target_compile_options(${target} PRIVATE ${HOV_WARNINGS})
endfunction()

# Link flags of the shipped program: position-independent, full RELRO, and static where the
# platform allows it, since every Tab press starts the program and each shared library costs
# start-up time.
#
# The Linux program is static-pie: it reads replies from the network, so its image is placed at a
# random address like every other mapping. It relocates itself at every start; packed relative
# relocations (DT_RELR) make that table a few kilobytes instead of some 24,000 entries of 24 bytes,
# where the linker can write them (GNU ld for x86-64 can; GNU ld 2.40 for aarch64 cannot, and
# only warns that it ignores the request, so the flag is tried with warnings made errors).
#
# Where Debian's C library has no static-pie start files for the architecture (ppc64el and s390x
# have no rcrt1.o), the program is static at a fixed address instead, the strongest form that
# loads no shared object: its row of cmake/linux_architectures.list says which (link).
include(CheckLinkerFlag)
if(NOT WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/linux_architectures.cmake)
  hov_linux_architecture(processor ${CMAKE_SYSTEM_PROCESSOR})
  set(HOV_LINK_FORM ${HOV_ARCH_LINK})
endif()
if(HOV_LINK_FORM STREQUAL "static-pie")
  set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie)
  check_linker_flag(CXX "LINKER:--fatal-warnings,-z,pack-relative-relocs" HOV_LINKER_PACKS_RELOCS)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
endif()

# hov_static_without_loading(TARGET): a statically linked Linux program that loads no shared
# library. The references of its libraries (OpenSSL, c-ares) to the C library's dynamic loading
# and name lookup go to the program's own failing functions
# (src/platform/static_program_posix.cpp), so the C library's name service stays out, and the
# link refuses any warning, glibc's "requires at runtime the shared libraries" among them.
function(hov_static_without_loading target)
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src/platform/static_program_posix.cpp)
  foreach(function dlopen dlsym dlclose dlerror dladdr getaddrinfo freeaddrinfo getnameinfo
                   gethostbyname getservbyname getservbyport_r)
    target_link_options(${target} PRIVATE -Wl,--wrap=${function})
  endforeach()
  target_link_options(${target} PRIVATE -Wl,--fatal-warnings)
endfunction()

function(hov_link_program target)
  hov_warnings(${target})
  if(WIN32)
    # mingw keeps the stack protector's and the fortified functions' runtime in libssp, which
    # the driver links only when the flag is on the link line too.
    # No link time in the PE header: the same sources give the same program.
    target_link_options(${target} PRIVATE -static -fstack-protector-strong
                        -Wl,--no-insert-timestamp)
  elseif(HOV_STATIC AND NOT HOV_SANITIZE)
    # --gc-sections leaves out the sections that nothing refers to (whole tables of the static
    # libraries among them): fewer pointers to relocate and fewer pages to copy at each start.
    target_link_options(${target} PRIVATE -${HOV_LINK_FORM} -Wl,-z,relro,-z,now
                        -Wl,--gc-sections)
    hov_static_without_loading(${target})
    if(HOV_LINKER_PACKS_RELOCS)
      target_link_options(${target} PRIVATE -Wl,-z,pack-relative-relocs)
    endif()
  else()
    target_link_options(${target} PRIVATE -pie -Wl,-z,relro,-z,now)
  endif()
endfunction()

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

if(HOV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

# Warnings apply to the project's own targets only (third-party headers are system headers).
function(hov_warnings target)
  target_compile_options(${target} PRIVATE ${HOV_WARNINGS})
endfunction()

# Link flags of the shipped program: full RELRO, and static where the platform allows it, since
# every Tab press starts the program and each shared library costs start-up time.
#
# The Linux program is linked at a fixed address (-no-pie). A position-independent static
# program relocates itself at every start: with the TLS library linked in that is some 24,000
# relocations over ~120 pages of tables that a help text or a completion answer never reads,
# and it doubles the start-up time. The stack, the heap and every other mapping stay randomised.
function(hov_link_program target)
  hov_warnings(${target})
  if(WIN32)
    # mingw keeps the stack protector's and the fortified functions' runtime in libssp, which
    # the driver links only when the flag is on the link line too.
    target_link_options(${target} PRIVATE -static -fstack-protector-strong)
  elseif(HOV_STATIC AND NOT HOV_SANITIZE)
    target_link_options(${target} PRIVATE -static -no-pie -Wl,-z,relro,-z,now)
  else()
    target_link_options(${target} PRIVATE -pie -Wl,-z,relro,-z,now)
  endif()
endfunction()

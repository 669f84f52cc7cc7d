# The third-party components built into the program, found the way the build found them: each
# library file as the target's compiler resolves it, then the Debian package that owns the file,
# then that package's source and versions, read with dpkg-query at packaging time.
#
#   hov_embedded_components(SYSTEM linux|windows CXX compiler)
#
# sets, for each component N in HOV_COMPONENTS: HOV_COMPONENT_<N>_NAME (what a scanner calls
# it), _VERSION (the upstream version), _PACKAGE, _PACKAGE_VERSION, _ARCH (the binary package),
# _SOURCE, _SOURCE_VERSION (its source package) and _LICENSE (SPDX expression).

# Component: name | file the compiler resolves (or an absolute path) | licence.
set(HOV_LINUX_COMPONENTS
    "openssl|OpenSSL|libssl.a|Apache-2.0"
    "zlib|zlib|libz.a|Zlib"
    "glibc|GNU C Library|libc.a|LGPL-2.1-or-later"
    "libstdcxx|GNU C++ Library (libstdc++)|libstdc++.a|GPL-3.0-or-later WITH GCC-exception-3.1"
    "libgcc|GCC runtime library (libgcc)|LIBGCC|GPL-3.0-or-later WITH GCC-exception-3.1"
    "boost|Boost|/usr/include/boost/version.hpp|BSL-1.0")
set(HOV_WINDOWS_COMPONENTS
    "mingw_runtime|mingw-w64 runtime|libmingwex.a|ZPL-2.1 AND MIT"
    "winpthreads|mingw-w64 winpthreads|libwinpthread.a|MIT"
    "zlib|zlib|libz.a|Zlib"
    "libstdcxx|GNU C++ Library (libstdc++)|libstdc++.a|GPL-3.0-or-later WITH GCC-exception-3.1"
    "libgcc|GCC runtime library (libgcc, libssp)|LIBGCC|GPL-3.0-or-later WITH GCC-exception-3.1"
    "boost|Boost|/usr/include/boost/version.hpp|BSL-1.0")

function(hov_query out format package)
  execute_process(COMMAND dpkg-query -W -f=${format} ${package} OUTPUT_VARIABLE value
                  RESULT_VARIABLE status ERROR_VARIABLE error)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-query ${package}: ${error}")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

macro(hov_embedded_components)
  cmake_parse_arguments(E "" "SYSTEM;CXX" "" ${ARGN})
  if(E_SYSTEM STREQUAL "windows")
    set(table ${HOV_WINDOWS_COMPONENTS})
  else()
    set(table ${HOV_LINUX_COMPONENTS})
  endif()
  set(HOV_COMPONENTS)
  foreach(row ${table})
    string(REPLACE "|" ";" fields "${row}")
    list(GET fields 0 id)
    list(GET fields 1 name)
    list(GET fields 2 file)
    list(GET fields 3 license)
    if(file STREQUAL "LIBGCC")
      execute_process(COMMAND ${E_CXX} -print-libgcc-file-name OUTPUT_VARIABLE path
                      OUTPUT_STRIP_TRAILING_WHITESPACE)
    elseif(IS_ABSOLUTE "${file}")
      set(path ${file})
    else()
      execute_process(COMMAND ${E_CXX} -print-file-name=${file} OUTPUT_VARIABLE path
                      OUTPUT_STRIP_TRAILING_WHITESPACE)
    endif()
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
      message(FATAL_ERROR "${E_CXX} does not find ${file} (${name})")
    endif()
    file(REAL_PATH "${path}" path)
    execute_process(COMMAND dpkg -S ${path} OUTPUT_VARIABLE owner RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "no Debian package owns ${path} (${name})")
    endif()
    string(REGEX REPLACE ": .*" "" owner "${owner}")
    string(REGEX REPLACE ",.*" "" owner "${owner}")
    hov_query(package "\${Package}" ${owner})
    hov_query(package_version "\${Version}" ${owner})
    hov_query(arch "\${Architecture}" ${owner})
    hov_query(source "\${source:Package}" ${owner})
    hov_query(source_version "\${source:Version}" ${owner})
    # The upstream version: no epoch, no Debian revision.
    string(REGEX REPLACE "^[0-9]+:" "" version "${package_version}")
    string(REGEX REPLACE "-[^-]*$" "" version "${version}")
    list(APPEND HOV_COMPONENTS ${id})
    set(HOV_COMPONENT_${id}_NAME "${name}")
    set(HOV_COMPONENT_${id}_VERSION "${version}")
    set(HOV_COMPONENT_${id}_PACKAGE "${package}")
    set(HOV_COMPONENT_${id}_PACKAGE_VERSION "${package_version}")
    set(HOV_COMPONENT_${id}_ARCH "${arch}")
    set(HOV_COMPONENT_${id}_SOURCE "${source}")
    set(HOV_COMPONENT_${id}_SOURCE_VERSION "${source_version}")
    set(HOV_COMPONENT_${id}_LICENSE "${license}")
  endforeach()
endmacro()

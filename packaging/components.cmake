# The third-party components built into the program, found the way the build found them: each
# library file as the target's compiler resolves it, then the Debian package that owns the file,
# then that package's source and versions, read with dpkg-query.
#
# They are read when the program is linked, so that they are the versions that went into it: a
# library upgraded afterwards (installing another architecture's packages can move glibc and zlib
# to newer revisions) is not named for a program that holds the earlier one. The build runs this
# file as a script after each link of the program:
#
#   cmake -DSYSTEM=linux|windows -DCXX=compiler [-DSYSROOT=dir -DSYSROOT_LIBRARIES=dir]
#         -DOUTPUT=file -P packaging/components.cmake
#
# where a cross build names the sysroot its libraries come from (scripts/deps.sh unpacks Debian's
# packages there, and lists them in its packages.tsv with the files of each in packages/), and
# the folder of its libraries there, which the compiler searches first as the build's link does;
# it writes OUTPUT, a CMake file that the packaging includes. It sets, for each component N in
# HOV_COMPONENTS: HOV_COMPONENT_<N>_NAME (what a scanner calls it), _VERSION (the upstream
# version), _PACKAGE, _PACKAGE_VERSION, _ARCH (the binary package), _SOURCE, _SOURCE_VERSION (its
# source package) and _LICENSE (SPDX expression).

# Component: name | file the compiler resolves (or an absolute path) | licence.
set(HOV_LINUX_COMPONENTS
    "openssl|OpenSSL|libssl.a|Apache-2.0"
    "zlib|zlib|libz.a|Zlib"
    "c-ares|c-ares|libcares.a|MIT"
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

# The package that owns a file: the sysroot's, for a file in it; else the machine's (dpkg).
function(hov_owner out path sysroot)
  if(sysroot AND path MATCHES "^${sysroot}/")
    string(LENGTH "${sysroot}" length)
    string(SUBSTRING "${path}" ${length} -1 inside)
    file(GLOB lists ${sysroot}/packages/*.list)
    foreach(list ${lists})
      file(STRINGS ${list} files)
      list(FIND files "${inside}" found)
      if(found GREATER -1)
        get_filename_component(owner ${list} NAME_WE)
        set(${out} ${owner} PARENT_SCOPE)
        return()
      endif()
    endforeach()
    message(FATAL_ERROR "no package of ${sysroot} holds ${inside}")
  endif()
  execute_process(COMMAND dpkg -S ${path} OUTPUT_VARIABLE owner RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "no Debian package owns ${path}")
  endif()
  string(REGEX REPLACE ": .*" "" owner "${owner}")
  string(REGEX REPLACE ",.*" "" owner "${owner}")
  set(${out} ${owner} PARENT_SCOPE)
endfunction()

# The fields of a package (package, version, architecture, source, source version): the
# sysroot's own record of it when it was unpacked there, else dpkg's of an installed package.
function(hov_query out package sysroot)
  if(sysroot AND EXISTS ${sysroot}/packages/${package}.list)
    file(STRINGS ${sysroot}/packages.tsv rows REGEX "^${package}\t")
    string(REPLACE "\t" ";" value "${rows}")
    set(${out} "${value}" PARENT_SCOPE)
    return()
  endif()
  execute_process(
      COMMAND dpkg-query -W
              "-f=\${Package}\t\${Version}\t\${Architecture}\t\${source:Package}\t\${source:Version}"
              ${package}
      OUTPUT_VARIABLE value RESULT_VARIABLE status ERROR_VARIABLE error)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-query ${package}: ${error}")
  endif()
  string(REPLACE "\t" ";" value "${value}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

macro(hov_embedded_components)
  cmake_parse_arguments(E "" "SYSTEM;CXX;SYSROOT;SYSROOT_LIBRARIES" "" ${ARGN})
  # The sysroot's libraries are searched first, as the link's -L puts them (-print-file-name
  # reads the prefixes of -B, not -L).
  set(search)
  if(E_SYSROOT_LIBRARIES)
    set(search -B${E_SYSROOT_LIBRARIES}/)
  endif()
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
      execute_process(COMMAND ${E_CXX} ${search} -print-file-name=${file} OUTPUT_VARIABLE path
                      OUTPUT_STRIP_TRAILING_WHITESPACE)
    endif()
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
      message(FATAL_ERROR "${E_CXX} does not find ${file} (${name})")
    endif()
    file(REAL_PATH "${path}" path)
    hov_owner(owner ${path} "${E_SYSROOT}")
    hov_query(fields ${owner} "${E_SYSROOT}")
    list(GET fields 0 package)
    list(GET fields 1 package_version)
    list(GET fields 2 arch)
    list(GET fields 3 source)
    list(GET fields 4 source_version)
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

# Run as a script: record the components in OUTPUT.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  foreach(input SYSTEM CXX OUTPUT)
    if(NOT DEFINED ${input})
      message(FATAL_ERROR "${input} is not set")
    endif()
  endforeach()
  hov_embedded_components(SYSTEM ${SYSTEM} CXX ${CXX} SYSROOT "${SYSROOT}"
                          SYSROOT_LIBRARIES "${SYSROOT_LIBRARIES}")
  set(text "# The components linked into the program, written by packaging/components.cmake.\n")
  string(APPEND text "set(HOV_COMPONENTS ${HOV_COMPONENTS})\n")
  foreach(id ${HOV_COMPONENTS})
    foreach(field NAME VERSION PACKAGE PACKAGE_VERSION ARCH SOURCE SOURCE_VERSION LICENSE)
      string(APPEND text "set(HOV_COMPONENT_${id}_${field} \"${HOV_COMPONENT_${id}_${field}}\")\n")
    endforeach()
  endforeach()
  file(WRITE ${OUTPUT} "${text}")
endif()

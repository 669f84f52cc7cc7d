# Run by CPack after packing (CPACK_POST_BUILD_SCRIPTS): finishes each package where CPack's
# generators have no setting, then puts the artifact into the dist folder with its SPDX bill of
# materials.
# - The Debian package, with dpkg-deb, Debian's own tool: the Built-Using field, owners
#   root:root, the release time on every entry and on the archive.
# - The RPM package and the Windows installer are finished already, by rpmbuild
#   (packaging/rpm/settings.cmake) and by windows/msi.cmake: copied.
# - The tarball and the zip: CPack (3.25) stores entries in the order the file system lists
#   them, and the tarball's gzip header carries the time of packing. They are written again
#   from CPack's own archive in the canonical form: entries sorted by name, owners 0:0, the
#   release time, gzip without name or time; the zip without the extra fields that hold
#   access and change times and owners.
include(${CMAKE_CURRENT_LIST_DIR}/fixed_modes.cmake)
set(made ${CPACK_PACKAGE_FILES})
# CPack's External generator (the installer) lists its description of the staged files too.
list(FILTER made EXCLUDE REGEX "\\.json$")
list(LENGTH made count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one package, CPack made: ${CPACK_PACKAGE_FILES}")
endif()
set(artifact ${CPACK_HOV_DIST_DIR}/${CPACK_HOV_ARTIFACT})
set(epoch ${CPACK_HOV_SOURCE_DATE_EPOCH})
file(MAKE_DIRECTORY ${CPACK_HOV_DIST_DIR})

if(CPACK_HOV_LAYOUT STREQUAL "deb")
  set(root ${CPACK_TOPLEVEL_DIRECTORY}/finish)
  file(REMOVE_RECURSE ${root})
  execute_process(COMMAND dpkg-deb -R ${made} ${root} COMMAND_ERROR_IS_FATAL ANY)

  file(STRINGS ${root}/DEBIAN/control fields)
  set(control "")
  foreach(field IN LISTS fields)
    # No Depends at all: the program is static (CPack may write an empty one). No empty line
    # either: it would end the paragraph.
    if(NOT field MATCHES "^Depends:" AND NOT field STREQUAL "")
      string(APPEND control "${field}\n")
    endif()
  endforeach()
  string(APPEND control "Built-Using: ${CPACK_HOV_BUILT_USING}\n")
  file(WRITE ${root}/DEBIAN/control "${control}")

  hov_fix_modes(${root} ${epoch})
  file(REMOVE ${artifact})
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${epoch}
            dpkg-deb --root-owner-group -Zxz --build ${root} ${artifact}
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
elseif(CPACK_HOV_LAYOUT MATCHES "^(rpm|msi)$")
  file(COPY_FILE ${made} ${artifact})
else()
  set(root ${CPACK_TOPLEVEL_DIRECTORY}/finish)
  file(REMOVE_RECURSE ${root})
  file(ARCHIVE_EXTRACT INPUT ${made} DESTINATION ${root})
  hov_fix_modes(${root} ${epoch})
  file(GLOB top RELATIVE ${root} ${root}/*)
  file(REMOVE ${artifact})
  if(CPACK_HOV_LAYOUT STREQUAL "tree")
    execute_process(
      COMMAND tar --sort=name --format=gnu --owner=0 --group=0 --numeric-owner
              --mtime=@${epoch} -C ${root} -cf - ${top}
      COMMAND gzip -n -9
      OUTPUT_FILE ${artifact} COMMAND_ERROR_IS_FATAL ANY)
  else()
    # zip stores local times: in UTC they are the same everywhere.
    execute_process(COMMAND find ${top} -type f COMMAND env LC_ALL=C sort
                    WORKING_DIRECTORY ${root} OUTPUT_VARIABLE names COMMAND_ERROR_IS_FATAL ANY)
    file(WRITE ${CPACK_TOPLEVEL_DIRECTORY}/zip-names "${names}")
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env TZ=UTC zip -X -D -q -9 ${artifact} -@
      INPUT_FILE ${CPACK_TOPLEVEL_DIRECTORY}/zip-names WORKING_DIRECTORY ${root}
      COMMAND_ERROR_IS_FATAL ANY)
  endif()
endif()

include(${CPACK_HOV_SBOM_SCRIPT})
hov_write_sbom(${artifact})
message(STATUS "hov: ${artifact}")

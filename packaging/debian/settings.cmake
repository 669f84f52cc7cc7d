# The Debian package of the packaging unit (included by packaging/CMakeLists.txt for layout deb):
# CPack's DEB generator, finished by finish.cmake with dpkg-deb, with the documentation Debian asks
# of every package and the Built-Using field of a statically linked program.
set(artifact hov_${HOV_VERSION}_${deb_arch}.deb)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME ${artifact})
set(CPACK_DEBIAN_PACKAGE_NAME hov)
set(CPACK_DEBIAN_PACKAGE_VERSION ${HOV_VERSION})
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${deb_arch})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${HOV_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# CPack puts the summary on the Description line itself, the long description below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${HOV_DESCRIPTION}")
# The program is static: it depends on nothing. Completion in bash needs bash-completion.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS bash-completion)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

# The documentation Debian asks of every package, and the reasons for lintian's remaining tags.
set(doc ${CMAKE_BINARY_DIR}/debian)
file(MAKE_DIRECTORY ${doc})
set(HOV_EMBEDDED_LIST "")
foreach(id ${HOV_COMPONENTS})
  string(APPEND HOV_EMBEDDED_LIST
         " ${HOV_COMPONENT_${id}_NAME} ${HOV_COMPONENT_${id}_VERSION}"
         " (${HOV_COMPONENT_${id}_LICENSE}),\n")
endforeach()
string(REGEX REPLACE ",\n$" ".\n" HOV_EMBEDDED_LIST "${HOV_EMBEDDED_LIST}")
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/debian/copyright.in ${doc}/copyright @ONLY)
hov_changelog(FORMAT debian CHANGELOG ${top}/CHANGELOG.md OUTPUT ${doc}/changelog.Debian
              PACKAGE hov MAINTAINER "${HOV_MAINTAINER}")
execute_process(COMMAND gzip -n -9 -c ${doc}/changelog.Debian
                OUTPUT_FILE ${doc}/changelog.Debian.gz COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${doc}/copyright ${doc}/changelog.Debian.gz DESTINATION share/doc/hov)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/debian/lintian-overrides
        DESTINATION share/lintian/overrides RENAME hov)

# Built-Using: the exact source packages built into the program, as Debian names them for
# static linking, so that a fix in one of them shows which packages need rebuilding.
set(built_using)
foreach(id ${HOV_COMPONENTS})
  list(APPEND built_using "${HOV_COMPONENT_${id}_SOURCE} (= ${HOV_COMPONENT_${id}_SOURCE_VERSION})")
endforeach()
list(REMOVE_DUPLICATES built_using)
list(SORT built_using)
string(JOIN ", " CPACK_HOV_BUILT_USING ${built_using})

# The RPM package of the packaging unit (included by packaging/CMakeLists.txt for layout rpm):
# CPack's RPM generator over Debian's rpmbuild, set up so that the package is the same bytes from
# any folder at any time and says what the RHEL and SUSE families expect of it.
set(artifact hov-${HOV_VERSION}-1.${processor}.rpm)
set(CPACK_GENERATOR RPM)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_RPM_FILE_NAME ${artifact})
set(CPACK_RPM_PACKAGE_NAME hov)
set(CPACK_RPM_PACKAGE_VERSION ${HOV_VERSION})
set(CPACK_RPM_PACKAGE_RELEASE 1)
set(CPACK_RPM_PACKAGE_ARCHITECTURE ${processor})
set(CPACK_RPM_PACKAGE_LICENSE Apache-2.0)
set(CPACK_RPM_PACKAGE_GROUP "Applications/Archiving")
set(CPACK_RPM_PACKAGE_URL "${HOV_URL}")
set(CPACK_RPM_PACKAGE_VENDOR "hov maintainers")
# RPM summaries start with a capital letter.
string(SUBSTRING "${HOV_SUMMARY}" 0 1 first)
string(SUBSTRING "${HOV_SUMMARY}" 1 -1 rest)
string(TOUPPER "${first}" first)
set(CPACK_RPM_PACKAGE_SUMMARY "${first}${rest}")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${HOV_DESCRIPTION}")
# Installed where the paths say, never elsewhere.
set(CPACK_PACKAGE_RELOCATABLE OFF)
set(CPACK_RPM_PACKAGE_RELOCATABLE OFF)
# The program is static: no dependency, and nothing for rpmbuild to find.
set(CPACK_RPM_PACKAGE_AUTOREQPROV OFF)
set(CPACK_RPM_COMPRESSION_TYPE xz)

set(doc ${CMAKE_BINARY_DIR}/rpm)
file(MAKE_DIRECTORY ${doc})
hov_changelog(FORMAT rpm CHANGELOG ${top}/CHANGELOG.md OUTPUT ${doc}/changelog PACKAGE hov
              MAINTAINER "${HOV_MAINTAINER}")
set(CPACK_RPM_CHANGELOG_FILE ${doc}/changelog)
set(CPACK_RPM_USER_FILELIST "%license /usr/share/licenses/hov/LICENSE")
foreach(document ${HOV_INSTALLED_DOCUMENTS})  # the install rules' (cmake/install_rules.cmake)
  list(APPEND CPACK_RPM_USER_FILELIST "%doc /usr/${document}")
endforeach()
# The package owns its own folders and the shells' completion folders (which the shells' own
# packages own too, when they are installed: rpm takes a folder away only when no package owns
# it), never the system's.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION /usr/share/licenses /usr/share/man
    /usr/share/man/man1)

# Reproducible: the build time and every file's time are the release's (SOURCE_DATE_EPOCH, set
# by normalize.cmake for rpmbuild), the build host has a fixed name, and rpmbuild's own
# post-install steps, which strip and compress with the host's tools (wrong for a cross-built
# program), are off: the program is stripped and the pages compressed already.
set(CPACK_RPM_SPEC_MORE_DEFINE
    "%define packager ${HOV_MAINTAINER}
%define _buildhost reproducible
%define use_source_date_epoch_as_buildtime 1
%define clamp_mtime_to_source_date_epoch 1
%define source_date_epoch_from_changelog 0
%define _build_id_links none
%define __os_install_post %{nil}")

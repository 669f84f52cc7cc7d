# Run by CPack after staging the files and before packing them (CPACK_PRE_BUILD_SCRIPTS): the
# staged files get the release time and fixed modes.
include(${CMAKE_CURRENT_LIST_DIR}/fixed_modes.cmake)
hov_fix_modes("${CPACK_TEMPORARY_DIRECTORY}" "${CPACK_HOV_SOURCE_DATE_EPOCH}")
# rpmbuild takes the package's build time from the environment.
set(ENV{SOURCE_DATE_EPOCH} "${CPACK_HOV_SOURCE_DATE_EPOCH}")

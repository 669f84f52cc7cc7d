# The Windows installer, made from CPack's staged files (the External generator runs this script;
# packaging/CMakeLists.txt, layout msi). wixl writes the MSI from hov.wxs.in; msibuild then adds
# what wixl cannot write: the Environment row that puts the install folder on the system PATH on
# install and takes it away on removal, the two actions that do it, and fixed summary
# information.
#
# The entry in Apps & Features names the publisher (Manufacturer), the version, the help link and
# the estimated size: the staged files' size in KiB, which is what they take once installed.
# When the release has a code-signing certificate the installer is signed last, after hov.exe in it
# (packaging/CMakeLists.txt).
#
# Reproducible: the product code comes from the upgrade code and the version (a newer version is
# another product, the same version always the same one), the package code from the product code,
# and wixl and msibuild run at the release time under faketime, which is where the MSI's own
# creation and save times come from.
set(upgrade_code 0ba4532b-4e44-4be7-b139-66ad3c545bde)
set(epoch ${CPACK_HOV_SOURCE_DATE_EPOCH})
set(staged ${CPACK_TEMPORARY_DIRECTORY})
set(work ${CPACK_TOPLEVEL_DIRECTORY}/msi)
set(msi ${work}/${CPACK_HOV_ARTIFACT})
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})

string(UUID HOV_PRODUCT_CODE NAMESPACE ${upgrade_code} NAME "hov ${CPACK_HOV_VERSION}" TYPE SHA1 UPPER)
string(UUID package_code NAMESPACE ${HOV_PRODUCT_CODE} NAME "package" TYPE SHA1 UPPER)
string(TOUPPER ${upgrade_code} HOV_UPGRADE_CODE)
set(HOV_VERSION ${CPACK_HOV_VERSION})
set(HOV_SUMMARY "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}")
set(HOV_URL "${CPACK_HOV_URL}")
file(GLOB_RECURSE staged_files ${staged}/*)
set(bytes 0)
foreach(staged_file ${staged_files})
  file(SIZE ${staged_file} size)
  math(EXPR bytes "${bytes} + ${size}")
endforeach()
math(EXPR HOV_SIZE_KB "(${bytes} + 1023) / 1024")

# A component for each staged file, in the order of their names: the files come from the install
# rules, the zip's, so a shell that the table of shells gives Windows reaches both. Everything is
# installed into one folder. The program's component is Program, which the Environment row names;
# each other is named for its file.
set(HOV_COMPONENTS "")
set(HOV_COMPONENT_REFS "")
list(SORT staged_files)
foreach(staged_file ${staged_files})
  file(RELATIVE_PATH name ${staged} ${staged_file})
  if(name MATCHES "/")
    message(FATAL_ERROR "msi.cmake: ${name} is in a folder; the installer puts every file in one")
  endif()
  if(name STREQUAL "${CPACK_HOV_PROGRAM_NAME}")
    set(component Program)
  else()
    string(MAKE_C_IDENTIFIER "${name}" component)
    set(component File_${component})
  endif()
  set(file "<File Id=\"${name}\" Name=\"${name}\" Source=\"${name}\" KeyPath=\"yes\"/>")
  string(APPEND HOV_COMPONENTS
    "          <Component Id=\"${component}\" Guid=\"*\" Win64=\"yes\">\n"
    "            ${file}\n"
    "          </Component>\n")
  string(APPEND HOV_COMPONENT_REFS "      <ComponentRef Id=\"${component}\"/>\n")
endforeach()
string(STRIP "${HOV_COMPONENTS}" HOV_COMPONENTS)
set(HOV_COMPONENTS "          ${HOV_COMPONENTS}")
string(STRIP "${HOV_COMPONENT_REFS}" HOV_COMPONENT_REFS)
set(HOV_COMPONENT_REFS "      ${HOV_COMPONENT_REFS}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/hov.wxs.in ${work}/hov.wxs @ONLY)

# The release time as faketime reads it, in UTC; -f freezes the clock there (without it the clock
# runs on from that time, and a packaging slower by a second writes other times).
execute_process(COMMAND date -u -d @${epoch} "+%Y-%m-%d %H:%M:%S" OUTPUT_VARIABLE when
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(at_release ${CMAKE_COMMAND} -E env TZ=UTC SOURCE_DATE_EPOCH=${epoch} faketime -f "${when}")

# wixl finds the files by their names in the folder it runs in.
execute_process(COMMAND ${at_release} wixl --arch x64 -o ${msi} ${work}/hov.wxs
                WORKING_DIRECTORY ${staged} COMMAND_ERROR_IS_FATAL ANY)
# WriteEnvironmentStrings and RemoveEnvironmentStrings at the places the installer's standard
# sequence gives them: removal before the files go, writing after they are in place.
execute_process(
  COMMAND ${at_release} msibuild ${msi} -i ${CMAKE_CURRENT_LIST_DIR}/Environment.idt
          -q "INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('RemoveEnvironmentStrings', 3300)"
          -q "INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('WriteEnvironmentStrings', 5200)"
          -s hov "hov maintainers" "x64;1033" "{${package_code}}"
  COMMAND_ERROR_IS_FATAL ANY)
include(${CMAKE_CURRENT_LIST_DIR}/authenticode.cmake)
hov_authenticode_sign(${msi} "hov ${HOV_VERSION} installer" "${HOV_URL}" ${epoch})
set(CPACK_EXTERNAL_BUILT_PACKAGES ${msi})

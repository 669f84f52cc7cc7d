# cmake -DDIST=folder [-DRELEASE_URL=address] -P manifests.cmake: the manifests by which Windows
# administrators install the release with their package managers, made from the Windows artifacts
# of the folder (nothing when it has none):
#   DIST/winget/hov.hov/VERSION/  the winget manifest set for the installer: the version manifest,
#                                 the installer manifest (address, SHA-256, product code, machine
#                                 scope, silent switches) and the default locale's (en-US)
#   DIST/scoop/hov.json           the Scoop manifest for the zip (address, SHA-256, hov.exe on PATH)
# RELEASE_URL is the address of the folder the release's files are downloaded from (the artifact's
# name is added to it); without it, a placeholder that a publisher replaces.
# packaging/windows/check_manifests.py checks what is written here against each format's rules.
set(identifier hov.hov)
set(publisher "hov maintainers")
set(homepage "https://hov.example.org/")
set(summary "client of a backup and recovery management system")
set(manifest_version 1.6.0)

file(GLOB msis ${DIST}/hov-*-x64.msi)
file(GLOB zips ${DIST}/hov-*-windows-x86_64.zip)
if(NOT msis AND NOT zips)
  return()
endif()
list(LENGTH msis msi_count)
list(LENGTH zips zip_count)
if(NOT msi_count EQUAL 1 OR NOT zip_count EQUAL 1)
  message(FATAL_ERROR "expected one installer and one zip in ${DIST}: ${msis} ${zips}")
endif()

# The version and the product code as the installer itself holds them.
execute_process(COMMAND msiinfo export ${msis} Property OUTPUT_VARIABLE properties
                COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCH "\nProductCode\t({[0-9A-F-]+})" found "${properties}")
set(product_code ${CMAKE_MATCH_1})
string(REGEX MATCH "\nProductVersion\t([0-9.]+)" found "${properties}")
set(version ${CMAKE_MATCH_1})
if(product_code STREQUAL "" OR version STREQUAL "")
  message(FATAL_ERROR "no ProductCode or ProductVersion in ${msis}")
endif()
if(NOT DEFINED RELEASE_URL OR RELEASE_URL STREQUAL "")
  set(RELEASE_URL "https://hov.example.org/releases/${version}")
endif()
# The address goes into YAML and JSON as it is: only an https address with none of the characters
# those formats or a URL would read otherwise.
if(NOT RELEASE_URL MATCHES "^https://[^]\\[ \t\r\n\"'#?{}<>|^`]+$")
  message(FATAL_ERROR "HOV_RELEASE_URL must be an https:// address of the release's folder, "
                      "without spaces, quotes, #, ? or brackets: ${RELEASE_URL}")
endif()
string(REGEX REPLACE "/+$" "" RELEASE_URL "${RELEASE_URL}")
get_filename_component(msi_name ${msis} NAME)
get_filename_component(zip_name ${zips} NAME)
string(REGEX REPLACE "\\.zip$" "" zip_folder "${zip_name}")
file(SHA256 ${msis} msi_sha256)
file(SHA256 ${zips} zip_sha256)
string(TOUPPER ${msi_sha256} msi_sha256)

set(header "# Written by make dist (packaging/windows/manifests.cmake).\n")
set(winget ${DIST}/winget/${identifier}/${version})
file(MAKE_DIRECTORY ${winget})
file(WRITE ${winget}/${identifier}.yaml "${header}\
PackageIdentifier: ${identifier}
PackageVersion: ${version}
DefaultLocale: en-US
ManifestType: version
ManifestVersion: ${manifest_version}
")
file(WRITE ${winget}/${identifier}.installer.yaml "${header}\
PackageIdentifier: ${identifier}
PackageVersion: ${version}
InstallerType: msi
Scope: machine
InstallModes:
  - silent
  - silentWithProgress
InstallerSwitches:
  Silent: /qn
  SilentWithProgress: /qb
UpgradeBehavior: install
ProductCode: '${product_code}'
Installers:
  - Architecture: x64
    InstallerUrl: ${RELEASE_URL}/${msi_name}
    InstallerSha256: ${msi_sha256}
ManifestType: installer
ManifestVersion: ${manifest_version}
")
file(WRITE ${winget}/${identifier}.locale.en-US.yaml "${header}\
PackageIdentifier: ${identifier}
PackageVersion: ${version}
PackageLocale: en-US
Publisher: ${publisher}
PublisherUrl: ${homepage}
PackageName: hov
PackageUrl: ${homepage}
License: Apache-2.0
ShortDescription: ${summary}
Moniker: hov
ManifestType: defaultLocale
ManifestVersion: ${manifest_version}
")

file(MAKE_DIRECTORY ${DIST}/scoop)
file(WRITE ${DIST}/scoop/hov.json "{
    \"version\": \"${version}\",
    \"description\": \"hov, ${summary}\",
    \"homepage\": \"${homepage}\",
    \"license\": \"Apache-2.0\",
    \"architecture\": {
        \"64bit\": {
            \"url\": \"${RELEASE_URL}/${zip_name}\",
            \"hash\": \"${zip_sha256}\",
            \"extract_dir\": \"${zip_folder}\"
        }
    },
    \"bin\": \"hov.exe\"
}
")

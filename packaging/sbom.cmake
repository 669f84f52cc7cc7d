# An SPDX 2.3 software bill of materials (JSON) beside an artifact: the artifact, the hov program
# in it, and every third-party component built into the program with its version and the Debian
# package it came from, so that a scanner finds an embedded library with a known fault.
# Used by finish.cmake with the CPACK_HOV_* variables of the packaging.

function(hov_sbom_package out id name version license supplier purl)
  set(text "    {\n      \"SPDXID\": \"SPDXRef-${id}\",\n      \"name\": \"${name}\",\n")
  string(APPEND text "      \"versionInfo\": \"${version}\",\n")
  string(APPEND text "      \"supplier\": \"${supplier}\",\n")
  string(APPEND text "      \"downloadLocation\": \"NOASSERTION\",\n      \"filesAnalyzed\": false,\n")
  string(APPEND text "      \"licenseConcluded\": \"NOASSERTION\",\n")
  string(APPEND text "      \"licenseDeclared\": \"${license}\",\n")
  string(APPEND text "      \"copyrightText\": \"NOASSERTION\"")
  if(purl)
    string(APPEND text ",\n      \"externalRefs\": [\n        {\n")
    string(APPEND text "          \"referenceCategory\": \"PACKAGE-MANAGER\",\n")
    string(APPEND text "          \"referenceType\": \"purl\",\n")
    string(APPEND text "          \"referenceLocator\": \"${purl}\"\n        }\n      ]")
  endif()
  string(APPEND text "\n    }")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(hov_write_sbom artifact)
  get_filename_component(name ${artifact} NAME)
  file(SHA256 ${artifact} digest)
  set(ENV{SOURCE_DATE_EPOCH} ${CPACK_HOV_SOURCE_DATE_EPOCH})
  string(TIMESTAMP created "%Y-%m-%dT%H:%M:%SZ" UTC)
  set(version ${CPACK_HOV_VERSION})
  set(maintainers "Organization: hov maintainers")

  set(packages)
  hov_sbom_package(entry Artifact ${name} ${version} Apache-2.0 "${maintainers}" "")
  string(REPLACE "\"copyrightText\"" "\"checksums\": [\n        {\n          \"algorithm\": \"SHA256\",\n          \"checksumValue\": \"${digest}\"\n        }\n      ],\n      \"copyrightText\"" entry "${entry}")
  list(APPEND packages "${entry}")
  hov_sbom_package(entry Program ${CPACK_HOV_PROGRAM_NAME} ${version} Apache-2.0 "${maintainers}" "")
  list(APPEND packages "${entry}")
  set(relationships
      "    {\n      \"spdxElementId\": \"SPDXRef-DOCUMENT\",\n      \"relationshipType\": \"DESCRIBES\",\n      \"relatedSpdxElement\": \"SPDXRef-Artifact\"\n    }"
      "    {\n      \"spdxElementId\": \"SPDXRef-Artifact\",\n      \"relationshipType\": \"CONTAINS\",\n      \"relatedSpdxElement\": \"SPDXRef-Program\"\n    }")
  foreach(id ${CPACK_HOV_COMPONENTS})
    set(prefix CPACK_HOV_COMPONENT_${id})
    # The Debian package the code came from, as a package URL scanners match advisories on.
    string(REPLACE ":" "%3A" package_version "${${prefix}_PACKAGE_VERSION}")
    string(REPLACE "+" "%2B" package_version "${package_version}")
    set(purl "pkg:deb/debian/${${prefix}_PACKAGE}@${package_version}?arch=${${prefix}_ARCH}")
    string(APPEND purl "&distro=${CPACK_HOV_DISTRO}&upstream=${${prefix}_SOURCE}")
    string(REPLACE "_" "-" spdx_id "${id}")
    hov_sbom_package(entry "Component-${spdx_id}" "${${prefix}_NAME}" "${${prefix}_VERSION}"
                     "${${prefix}_LICENSE}" "Organization: Debian" "${purl}")
    list(APPEND packages "${entry}")
    list(APPEND relationships
         "    {\n      \"spdxElementId\": \"SPDXRef-Program\",\n      \"relationshipType\": \"STATIC_LINK\",\n      \"relatedSpdxElement\": \"SPDXRef-Component-${spdx_id}\"\n    }")
  endforeach()
  string(JOIN ",\n" packages_text ${packages})
  string(JOIN ",\n" relationships_text ${relationships})

  file(WRITE ${artifact}.spdx.json "{
  \"spdxVersion\": \"SPDX-2.3\",
  \"dataLicense\": \"CC0-1.0\",
  \"SPDXID\": \"SPDXRef-DOCUMENT\",
  \"name\": \"${name}\",
  \"documentNamespace\": \"https://spdx.org/spdxdocs/${name}-${digest}\",
  \"creationInfo\": {
    \"created\": \"${created}\",
    \"creators\": [\"Tool: hov packaging (CMake ${CMAKE_VERSION})\", \"${maintainers}\"]
  },
  \"documentDescribes\": [\"SPDXRef-Artifact\"],
  \"packages\": [
${packages_text}
  ],
  \"relationships\": [
${relationships_text}
  ]
}
")
endfunction()

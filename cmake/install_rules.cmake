# Where each file of a release goes, for every way hov is installed: `make install` and the
# tarball (layout tree), the Debian package (layout deb), the RPM package (layout rpm), and the
# Windows zip and installer (layouts zip and msi).
#
#   hov_install_rules(LAYOUT tree|deb|rpm|zip|msi PROGRAM path|TARGET target SHARE_DIR folder)
#
# SHARE_DIR is the host build's share/ folder: man/man1/*.1.gz and completions/<shell>/<file>.
# Which completion script goes where is a column of the table of shells
# (src/cli/completion/shells.list).
# PROGRAM is a built program file; TARGET the program's target, which `cmake --install --strip`
# strips. Paths in the tree, deb and rpm layouts are relative to the installation prefix, so
# `make install DESTDIR=d` and the unpacked tarball have the same tree.
#
# The destinations below are the tree's; each package format changes what differs for it in the
# destinations.cmake beside its settings (packaging/debian, packaging/rpm, packaging/windows).
# An empty destination installs nothing. HOV_INSTALLED_DOCUMENTS, set in the caller's scope, lists
# the documents installed (paths under the prefix), for the formats that mark them.

include(${CMAKE_CURRENT_LIST_DIR}/../src/cli/completion/shells.cmake)

function(hov_install_rules)
  cmake_parse_arguments(R "" "LAYOUT;PROGRAM;TARGET;SHARE_DIR" "" ${ARGN})
  set(top ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/..)
  set(completions ${R_SHARE_DIR}/completions)
  hov_read_shells()

  set(program_destination bin)
  set(manual_destination share/man/man1)
  # The column of the table of shells that gives the completion scripts' folders: where each
  # shell loads completion files with no setup by the user (WINDOWS: beside the program).
  set(completion_column LINUX)
  set(licence_destination share/doc/hov)
  set(documents ${top}/README.md ${top}/CHANGELOG.md)
  set(documents_destination share/doc/hov)
  # What the README links to, HACKING.md and the manuals of docs/, installed beside it and laid
  # out as in the tree, so that its links lead to them where it is installed. A layout with a
  # README of its own (Windows) sets none.
  set(linked_documents ${top}/HACKING.md)
  file(GLOB linked_manuals ${top}/docs/*.md)
  # The provisioning examples that docs/fleets.md explains, the whole folder, where each family
  # keeps a package's examples (Debian, whose package installs no README, too).
  set(examples_destination share/doc/hov/examples)
  set(format_folders deb=debian rpm=rpm zip=windows msi=windows)
  foreach(entry ${format_folders})
    if(entry MATCHES "^${R_LAYOUT}=(.*)$")
      include(${top}/packaging/${CMAKE_MATCH_1}/destinations.cmake)
    endif()
  endforeach()

  if(R_TARGET)
    install(TARGETS ${R_TARGET} RUNTIME DESTINATION ${program_destination})
  else()
    install(PROGRAMS ${R_PROGRAM} DESTINATION ${program_destination})
  endif()
  if(manual_destination)
    install(DIRECTORY ${R_SHARE_DIR}/man/man1/ DESTINATION ${manual_destination}
            FILES_MATCHING PATTERN "*.1.gz")
  endif()
  foreach(shell ${HOV_SHELLS})
    set(folder "${HOV_SHELL_${shell}_${completion_column}}")
    if(completion_column STREQUAL "WINDOWS")
      if(folder STREQUAL "yes")
        set(folder .)
      else()
        set(folder "")
      endif()
    endif()
    if(folder)
      install(FILES ${completions}/${shell}/${HOV_SHELL_${shell}_FILE} DESTINATION ${folder})
    endif()
  endforeach()
  if(licence_destination)
    install(FILES ${top}/LICENSE DESTINATION ${licence_destination})
  endif()
  set(installed "")
  if(documents_destination)
    install(FILES ${documents} ${linked_documents} DESTINATION ${documents_destination})
    foreach(document ${documents} ${linked_documents})
      get_filename_component(name ${document} NAME)
      list(APPEND installed ${documents_destination}/${name})
    endforeach()
    if(linked_manuals)
      install(FILES ${linked_manuals} DESTINATION ${documents_destination}/docs)
      foreach(document ${linked_manuals})
        get_filename_component(name ${document} NAME)
        list(APPEND installed ${documents_destination}/docs/${name})
      endforeach()
    endif()
  endif()
  if(examples_destination)
    install(DIRECTORY ${top}/examples/ DESTINATION ${examples_destination})
    file(GLOB_RECURSE examples RELATIVE ${top}/examples ${top}/examples/*)
    list(SORT examples)
    foreach(example ${examples})
      list(APPEND installed ${examples_destination}/${example})
    endforeach()
  endif()
  set(HOV_INSTALLED_DOCUMENTS ${installed} PARENT_SCOPE)
endfunction()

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

include(${CMAKE_CURRENT_LIST_DIR}/../src/cli/completion/shells.cmake)

function(hov_install_rules)
  cmake_parse_arguments(R "" "LAYOUT;PROGRAM;TARGET;SHARE_DIR" "" ${ARGN})
  set(top ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/..)
  set(completions ${R_SHARE_DIR}/completions)
  hov_read_shells()

  if(R_LAYOUT MATCHES "^(zip|msi)$")
    # Everything beside the program; the README says how to load the script from the profile.
    install(PROGRAMS ${R_PROGRAM} DESTINATION .)
    foreach(shell ${HOV_SHELLS})
      if(HOV_SHELL_${shell}_WINDOWS STREQUAL "yes")
        install(FILES ${completions}/${shell}/${HOV_SHELL_${shell}_FILE} DESTINATION .)
      endif()
    endforeach()
    install(FILES ${top}/packaging/windows/README.txt ${top}/LICENSE DESTINATION .)
    return()
  endif()

  if(R_TARGET)
    install(TARGETS ${R_TARGET} RUNTIME DESTINATION bin)
  else()
    install(PROGRAMS ${R_PROGRAM} DESTINATION bin)
  endif()
  install(DIRECTORY ${R_SHARE_DIR}/man/man1/ DESTINATION share/man/man1
          FILES_MATCHING PATTERN "*.1.gz")
  # Where each shell loads completion files with no setup by the user (Debian's zsh reads
  # vendor-completions; elsewhere zsh looks in site-functions under its prefix).
  foreach(shell ${HOV_SHELLS})
    if(R_LAYOUT STREQUAL "deb")
      set(folder "${HOV_SHELL_${shell}_DEBIAN}")
    else()
      set(folder "${HOV_SHELL_${shell}_LINUX}")
    endif()
    if(folder)
      install(FILES ${completions}/${shell}/${HOV_SHELL_${shell}_FILE} DESTINATION ${folder})
    endif()
  endforeach()
  if(R_LAYOUT STREQUAL "rpm")
    # The RPM families keep licence texts apart from the rest of the documentation.
    install(FILES ${top}/LICENSE DESTINATION share/licenses/hov)
    install(FILES ${top}/README.md ${top}/CHANGELOG.md DESTINATION share/doc/hov)
  elseif(NOT R_LAYOUT STREQUAL "deb")
    install(FILES ${top}/LICENSE ${top}/README.md ${top}/CHANGELOG.md DESTINATION share/doc/hov)
  endif()
endfunction()

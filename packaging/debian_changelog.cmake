# The Debian changelog of the package, made from CHANGELOG.md: each "## VERSION - YYYY-MM-DD"
# section becomes one entry, its "- " items the entry's "  * " lines (continuation lines kept).
#
#   hov_debian_changelog(CHANGELOG file OUTPUT file PACKAGE name MAINTAINER "Name <address>")

function(hov_debian_changelog)
  cmake_parse_arguments(C "" "CHANGELOG;OUTPUT;PACKAGE;MAINTAINER" "" ${ARGN})
  file(STRINGS ${C_CHANGELOG} lines)
  set(text "")
  set(open_entry "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^## ([^ ]+) - ([0-9]+-[0-9]+-[0-9]+)")
      if(open_entry)
        string(APPEND text "\n${open_entry}\n\n")
      endif()
      set(version ${CMAKE_MATCH_1})
      # Debian wants an RFC 5322 date with its day of the week: let date(1) spell it.
      execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C date -u -R -d "${CMAKE_MATCH_2} 00:00:00"
                      OUTPUT_VARIABLE when OUTPUT_STRIP_TRAILING_WHITESPACE
                      COMMAND_ERROR_IS_FATAL ANY)
      string(APPEND text "${C_PACKAGE} (${version}) unstable; urgency=medium\n\n")
      set(open_entry " -- ${C_MAINTAINER}  ${when}")
    elseif(open_entry AND line MATCHES "^- (.*)")
      string(APPEND text "  * ${CMAKE_MATCH_1}\n")
    elseif(open_entry AND line MATCHES "^  +(.*)")
      string(APPEND text "    ${CMAKE_MATCH_1}\n")
    endif()
  endforeach()
  if(NOT open_entry)
    message(FATAL_ERROR "${C_CHANGELOG} has no \"## VERSION - YYYY-MM-DD\" section")
  endif()
  string(APPEND text "\n${open_entry}\n")
  file(WRITE ${C_OUTPUT} "${text}")
endfunction()

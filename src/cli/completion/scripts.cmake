# The table of shells (shells.list) and their templates (scripts/), embedded at build time as a
# generated header: one row per shell with its name, script and help templates, quoting and
# usage line (cli/completion/shells.h).
#
# Included from the command-line layer's CMakeLists.txt, this file adds the generation rule to
# hov_cli; run with `cmake -P` it is the generator itself (OUTPUT given with -D).

include(${CMAKE_CURRENT_LIST_DIR}/shells.cmake)
hov_read_shells()

if(CMAKE_SCRIPT_MODE_FILE)
  # The text of a file as a C++ raw string literal.
  function(raw_string path out)
    file(READ "${path}" content)
    # Lines end with a single line feed whatever the checkout did to them.
    string(REPLACE "\r" "" content "${content}")
    if(content MATCHES "\\)hov_script\"")
      message(FATAL_ERROR "${path} contains the raw string delimiter )hov_script\"")
    endif()
    set(${out} "R\"hov_script(${content})hov_script\"" PARENT_SCOPE)
  endfunction()

  set(text "// Generated from src/cli/completion/shells.list and scripts/ by scripts.cmake.")
  string(APPEND text " Do not edit.\n")
  string(APPEND text "#pragma once\n\n#include \"cli/completion/shells.h\"\n\n")
  string(APPEND text "namespace cli::shell_table {\n\ninline constexpr Shell kRows[] = {\n")
  foreach(name ${HOV_SHELLS})
    raw_string(${HOV_SHELL_${name}_SCRIPT} script)
    raw_string(${HOV_SHELL_${name}_HELP} help)
    if(HOV_SHELL_${name}_FLAGS_IN_USE STREQUAL "yes")
      set(flags true)
    else()
      set(flags false)
    endif()
    string(APPEND text "    {\"${name}\",\n     ${script},\n     ${help},\n"
                       "     R\"hov_script(${HOV_SHELL_${name}_QUOTE})hov_script\", ${flags}},\n")
  endforeach()
  string(APPEND text "};\n\n}  // namespace cli::shell_table\n")
  file(WRITE "${OUTPUT}" "${text}")
  return()
endif()

set(HOV_SHELL_TABLE_FILES ${CMAKE_CURRENT_SOURCE_DIR}/completion/shells.list
    ${CMAKE_CURRENT_SOURCE_DIR}/completion/shells.cmake
    ${CMAKE_CURRENT_SOURCE_DIR}/completion/scripts.cmake)
foreach(name ${HOV_SHELLS})
  list(APPEND HOV_SHELL_TABLE_FILES ${HOV_SHELL_${name}_SCRIPT} ${HOV_SHELL_${name}_HELP})
endforeach()
# A new row means new templates to depend on: the table is read again when it changes.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_CURRENT_SOURCE_DIR}/completion/shells.list)
set(HOV_SHELL_TABLE_HEADER ${CMAKE_CURRENT_BINARY_DIR}/completion_shell_table.h)

add_custom_command(
  OUTPUT ${HOV_SHELL_TABLE_HEADER}
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${HOV_SHELL_TABLE_HEADER}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/completion/scripts.cmake
  DEPENDS ${HOV_SHELL_TABLE_FILES}
  COMMENT "Embedding the table of shells and their templates"
  VERBATIM)
target_sources(hov_cli PRIVATE ${HOV_SHELL_TABLE_HEADER})

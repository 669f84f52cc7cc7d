# Completion script templates: shell text kept as real script files under scripts/, embedded at
# build time as string constants of a generated header.
#
# Included from the command-line layer's CMakeLists.txt, this file adds the generation rule to
# hov_cli; run with `cmake -P` it is the generator itself (OUTPUT and the NAME=path pairs in
# TEMPLATES given with -D).

if(CMAKE_SCRIPT_MODE_FILE)
  set(text "// Generated from src/cli/completion/scripts by scripts.cmake. Do not edit.\n")
  string(APPEND text "#pragma once\n\n#include <string_view>\n\nnamespace cli::script_templates {\n")
  foreach(entry ${TEMPLATES})
    string(REPLACE "=" ";" pair "${entry}")
    list(GET pair 0 name)
    list(GET pair 1 path)
    file(READ "${path}" content)
    # Lines end with a single line feed whatever the checkout did to them.
    string(REPLACE "\r" "" content "${content}")
    if(content MATCHES "\\)hov_script\"")
      message(FATAL_ERROR "${path} contains the raw string delimiter )hov_script\"")
    endif()
    string(APPEND text "\ninline constexpr std::string_view ${name} = R\"hov_script(${content})hov_script\";\n")
  endforeach()
  string(APPEND text "\n}  // namespace cli::script_templates\n")
  file(WRITE "${OUTPUT}" "${text}")
  return()
endif()

set(HOV_SCRIPT_TEMPLATE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/completion/scripts)
set(HOV_SCRIPT_TEMPLATES
    bash=${HOV_SCRIPT_TEMPLATE_DIR}/bash.sh.in
    zsh=${HOV_SCRIPT_TEMPLATE_DIR}/zsh.zsh.in
    fish=${HOV_SCRIPT_TEMPLATE_DIR}/fish.fish.in
    powershell=${HOV_SCRIPT_TEMPLATE_DIR}/powershell.ps1.in)
set(HOV_SCRIPT_TEMPLATE_FILES ${HOV_SCRIPT_TEMPLATES})
list(TRANSFORM HOV_SCRIPT_TEMPLATE_FILES REPLACE "^[a-z]+=" "")
set(HOV_SCRIPT_HEADER ${CMAKE_CURRENT_BINARY_DIR}/completion_script_templates.h)

add_custom_command(
  OUTPUT ${HOV_SCRIPT_HEADER}
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${HOV_SCRIPT_HEADER} "-DTEMPLATES=${HOV_SCRIPT_TEMPLATES}"
          -P ${CMAKE_CURRENT_SOURCE_DIR}/completion/scripts.cmake
  DEPENDS ${HOV_SCRIPT_TEMPLATE_FILES} ${CMAKE_CURRENT_SOURCE_DIR}/completion/scripts.cmake
  COMMENT "Embedding the completion script templates"
  VERBATIM)
target_sources(hov_cli PRIVATE ${HOV_SCRIPT_HEADER})

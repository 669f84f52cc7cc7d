# Reads the table of Linux architectures (linux_architectures.list beside this file) for the
# cross toolchain and the packaging:
#
#   hov_linux_architecture(COLUMN VALUE)
#
# finds the row whose COLUMN (name or processor) is VALUE and sets, in the caller's scope,
# HOV_ARCH_NAME, HOV_ARCH_PROCESSOR, HOV_ARCH_TRIPLE, HOV_ARCH_DEBIAN and HOV_ARCH_LINK from its
# columns; a value that no row has is an error that names the table's rows.
function(hov_linux_architecture column value)
  set(columns name processor triple debian machine link)
  list(FIND columns ${column} index)
  if(index LESS 0 OR index GREATER 1)
    message(FATAL_ERROR "hov_linux_architecture: look rows up by name or processor, not ${column}")
  endif()
  file(STRINGS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/linux_architectures.list rows
       REGEX "^[ \t]*[a-z]")
  set(names)
  foreach(row IN LISTS rows)
    string(STRIP "${row}" row)
    string(REGEX REPLACE "[ \t]+" ";" fields "${row}")
    list(LENGTH fields count)
    if(NOT count EQUAL 6)
      message(FATAL_ERROR "linux_architectures.list: a row needs 6 columns: ${row}")
    endif()
    list(GET fields 0 name)
    list(APPEND names ${name})
    list(GET fields ${index} key)
    if(key STREQUAL value)
      list(GET fields 1 processor)
      list(GET fields 2 triple)
      list(GET fields 3 debian)
      list(GET fields 5 link)
      set(HOV_ARCH_NAME ${name} PARENT_SCOPE)
      set(HOV_ARCH_PROCESSOR ${processor} PARENT_SCOPE)
      set(HOV_ARCH_TRIPLE ${triple} PARENT_SCOPE)
      set(HOV_ARCH_DEBIAN ${debian} PARENT_SCOPE)
      set(HOV_ARCH_LINK ${link} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  list(JOIN names ", " names)
  message(FATAL_ERROR "linux_architectures.list has no ${column} ${value} (its rows: ${names})")
endfunction()

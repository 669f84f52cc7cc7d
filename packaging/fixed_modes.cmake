# hov_fix_modes(FOLDER EPOCH): every file and folder below FOLDER (and FOLDER itself) gets the
# release time and a fixed mode, 755 for folders and programs and 644 for the rest, so that an
# archive of it does not depend on when, where and with which umask it was built.
function(hov_fix_modes root epoch)
  file(GLOB_RECURSE entries LIST_DIRECTORIES true "${root}/*")
  foreach(entry ${entries})
    if(IS_DIRECTORY "${entry}")
      file(CHMOD "${entry}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
           GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    else()
      execute_process(COMMAND test -x "${entry}" RESULT_VARIABLE not_executable)
      if(not_executable)
        file(CHMOD "${entry}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
      else()
        file(CHMOD "${entry}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
             GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
      endif()
    endif()
  endforeach()
  execute_process(COMMAND touch -h -d "@${epoch}" ${entries} "${root}" COMMAND_ERROR_IS_FATAL ANY)
endfunction()

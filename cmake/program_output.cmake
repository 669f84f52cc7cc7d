# cmake -DPROGRAM=hov "-DARGUMENTS=completion;bash" -DOUTPUT=file -P program_output.cmake: runs
# the built program and keeps what it writes, byte for byte. A failed run fails the build.
execute_process(COMMAND ${PROGRAM} ${ARGUMENTS} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "${PROGRAM} ${ARGUMENTS} ended with ${status}")
endif()

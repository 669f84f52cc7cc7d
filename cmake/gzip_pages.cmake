# cmake -DDIR=folder -P gzip_pages.cmake: gzips every *.1 page in the folder beside itself, as
# manual pages are installed, without the file's name or time in the header (reproducible).
find_program(GZIP gzip REQUIRED)
file(GLOB pages ${DIR}/*.1)
foreach(page ${pages})
  execute_process(COMMAND ${GZIP} -n -9 -c ${page} OUTPUT_FILE ${page}.gz COMMAND_ERROR_IS_FATAL ANY)
endforeach()

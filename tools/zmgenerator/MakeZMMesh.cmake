# cmake -DZMGENERATOR=<tool> -DSOURCE=<3DS file> -DOUTPUT=<ZM file> -P MakeZMMesh.cmake
# Runs ZMGenerator on SOURCE (which writes SOURCE.ZM) and stores the result as
# OUTPUT. The tool's messages are shown only when it fails.
execute_process(
  COMMAND ${ZMGENERATOR} ${SOURCE}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "ZMGenerator failed on ${SOURCE} (${result}):\n${output}")
endif()
file(COPY_FILE ${SOURCE}.ZM ${OUTPUT} ONLY_IF_DIFFERENT)

# Converts INPUT with CSVBOOK and OPTIONS (separated by spaces) and compares the result with GOLDEN.
separate_arguments(OPTIONS UNIX_COMMAND "${OPTIONS}")
execute_process(COMMAND ${CSVBOOK} ${OPTIONS} ${INPUT} ${OUTPUT}
  RESULT_VARIABLE status OUTPUT_VARIABLE printed)
if(NOT status EQUAL 0 OR NOT printed STREQUAL "")
  message(FATAL_ERROR "csvbook exited with ${status}, printing '${printed}'")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${GOLDEN} RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "${OUTPUT} differs from ${GOLDEN}")
endif()

# csvbook.html: the page, with emscripten's builds of csvbook and abadump
# inlined in it (each module's WebAssembly within its JavaScript), so that
# one file holds everything and fetches nothing.
foreach(program csvbook abadump)
  target_link_options(${program} PRIVATE
    -sSINGLE_FILE=1 -sMODULARIZE=1 -sINVOKE_RUN=0 -sEXIT_RUNTIME=1
    -sEXPORTED_RUNTIME_METHODS=FS,callMain -sENVIRONMENT=web,worker
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sEXPORT_NAME=${program}_module)
endforeach()
# The optimiser of emscripten's tools runs under node, which finds Debian's
# acorn only there.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
set_target_properties(csvbook abadump PROPERTIES CXX_LINKER_LAUNCHER
                      "${CMAKE_COMMAND};-E;env;NODE_PATH=/usr/share/nodejs")

set(page_sources ${PROJECT_SOURCE_DIR}/web/page.html ${PROJECT_SOURCE_DIR}/web/page.css
                 ${PROJECT_SOURCE_DIR}/web/page.js ${PROJECT_SOURCE_DIR}/web/worker.js)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/csvbook.html
  COMMAND ${CMAKE_COMMAND} -DWEB=${PROJECT_SOURCE_DIR}/web -DVERSION=${PROJECT_VERSION}
          -DCSVBOOK_JS=$<TARGET_FILE:csvbook> -DABADUMP_JS=$<TARGET_FILE:abadump>
          -DOUTPUT=${PROJECT_BINARY_DIR}/csvbook.html -P ${PROJECT_SOURCE_DIR}/web/assemble.cmake
  DEPENDS csvbook abadump ${page_sources} ${PROJECT_SOURCE_DIR}/web/assemble.cmake VERBATIM)
add_custom_target(page ALL DEPENDS ${PROJECT_BINARY_DIR}/csvbook.html)

if(CSVBOOK_TESTS)
  enable_testing()
  add_subdirectory(tests/web)
endif()

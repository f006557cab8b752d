# The page's build (emscripten): libutf8proc and libuchardet compiled from
# Debian's source packages, unpacked under the build tree; the xxHash header
# from libxxhash-dev, its functions compiled here; iconv from emscripten's C library.
enable_language(C)
set(CSVBOOK_WEB_DEPS ${PROJECT_BINARY_DIR}/deps)
execute_process(COMMAND ${PROJECT_SOURCE_DIR}/web/fetch-sources.sh ${CSVBOOK_WEB_DEPS}
                RESULT_VARIABLE fetched)
if(NOT fetched EQUAL 0)
  message(FATAL_ERROR "the sources of libutf8proc and libuchardet could not be fetched")
endif()

set(utf8proc_dir ${CSVBOOK_WEB_DEPS}/utf8proc-2.8.0)
add_library(web_utf8proc STATIC ${utf8proc_dir}/utf8proc.c)
target_compile_definitions(web_utf8proc PUBLIC UTF8PROC_STATIC)
target_compile_options(web_utf8proc PRIVATE -w)

set(uchardet_dir ${CSVBOOK_WEB_DEPS}/uchardet-0.0.7/src)
file(GLOB uchardet_sources ${uchardet_dir}/*.cpp ${uchardet_dir}/LangModels/*.cpp)
add_library(web_uchardet STATIC ${uchardet_sources})
target_compile_definitions(web_uchardet PRIVATE VERSION="0.0.7")
target_compile_options(web_uchardet PRIVATE -w)
# The program includes <uchardet/uchardet.h>, as Debian installs it.
file(MAKE_DIRECTORY ${CSVBOOK_WEB_DEPS}/include/uchardet)
file(COPY ${uchardet_dir}/uchardet.h DESTINATION ${CSVBOOK_WEB_DEPS}/include/uchardet)

find_path(XXHASH_INCLUDE_DIR xxhash.h PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
# Emscripten's sysroot would otherwise hide /usr/include: only this one
# header is taken from there, through a directory of its own.
file(MAKE_DIRECTORY ${CSVBOOK_WEB_DEPS}/xxhash)
file(COPY ${XXHASH_INCLUDE_DIR}/xxhash.h DESTINATION ${CSVBOOK_WEB_DEPS}/xxhash)

set(UTF8PROC_INCLUDE_DIR ${utf8proc_dir})
set(UTF8PROC_LIBRARY web_utf8proc)
set(UCHARDET_INCLUDE_DIR ${CSVBOOK_WEB_DEPS}/include)
set(UCHARDET_LIBRARY web_uchardet)
# glibc's transliterations, as its C.UTF-8 locale has them, from the
# locale sources of Debian's locales package.
set(CSVBOOK_LOCALES /usr/share/i18n/locales CACHE PATH "glibc's locale sources (Debian: locales)")
if(NOT EXISTS ${CSVBOOK_LOCALES}/translit_combining)
  message(FATAL_ERROR "no glibc locale sources in ${CSVBOOK_LOCALES} (Debian: locales)")
endif()
find_package(Python3 COMPONENTS Interpreter REQUIRED)
add_custom_command(OUTPUT ${CSVBOOK_WEB_DEPS}/translit.c
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/web/compat/translit.py ${CSVBOOK_LOCALES}
          ${CSVBOOK_WEB_DEPS}/translit.c
  DEPENDS ${PROJECT_SOURCE_DIR}/web/compat/translit.py VERBATIM)
add_library(web_compat STATIC ${PROJECT_SOURCE_DIR}/web/compat/xxhash.c
                              ${PROJECT_SOURCE_DIR}/web/compat/iconv.c ${PROJECT_SOURCE_DIR}/web/compat/random.c
                              ${CSVBOOK_WEB_DEPS}/translit.c)
target_include_directories(web_compat PRIVATE ${CSVBOOK_WEB_DEPS}/xxhash)
target_compile_options(web_compat PRIVATE -w -msimd128 -msse2)
set(XXHASH_INCLUDE_DIR ${CSVBOOK_WEB_DEPS}/xxhash)
set(XXHASH_LIBRARY web_compat)

# The run reports failures as exceptions, which emscripten catches only when
# asked to.
target_compile_options(csvbook_core PUBLIC -fexceptions)
# The readers' SSE2 loops, which emscripten maps onto WebAssembly's SIMD
# (every current browser has it).
target_compile_options(csvbook_core PUBLIC -msimd128 -msse2)
target_link_options(csvbook_core PUBLIC -fexceptions)
# wasm32 has a 32-bit size_t, where narrowing from 64 bits is checked by the
# values, and clang 14 asks for && where & is meant.
# Headers of Linux's that emscripten's sysroot lacks.
target_include_directories(csvbook_core SYSTEM PUBLIC ${PROJECT_SOURCE_DIR}/web/compat/include)
target_compile_options(csvbook_core PUBLIC -Wno-shorten-64-to-32 -Wno-bitwise-instead-of-logical
                                           "SHELL:-include ${PROJECT_SOURCE_DIR}/web/compat/prelude.hpp")

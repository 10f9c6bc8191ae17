# The browser build: the backend, the app as dravilo.js + dravilo.wasm, and the static site.
add_library(dravilo_web STATIC ${CMAKE_SOURCE_DIR}/src/platform/web/web.cpp)
target_include_directories(dravilo_web PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_compile_options(dravilo_web PRIVATE ${DRAVILO_WARNINGS})
target_link_libraries(dravilo_web PUBLIC dravilo_runtime)
# The Vorbis decoder is another's code: compiled as it is, without our warnings.
add_library(dravilo_stb_vorbis STATIC ${CMAKE_SOURCE_DIR}/src/platform/web/stb_vorbis.c)
target_include_directories(dravilo_stb_vorbis SYSTEM PRIVATE ${DRAVILO_WEB_INCLUDE})
target_compile_options(dravilo_stb_vorbis PRIVATE -w)
target_link_libraries(dravilo_web PRIVATE dravilo_stb_vorbis)

set(web_library ${CMAKE_SOURCE_DIR}/src/platform/web/dravilo_library.js)
add_executable(dravilo_web_app ${CMAKE_SOURCE_DIR}/src/main_web.cpp)
set_target_properties(dravilo_web_app PROPERTIES OUTPUT_NAME dravilo SUFFIX .js LINK_DEPENDS ${web_library})
target_compile_options(dravilo_web_app PRIVATE ${DRAVILO_WARNINGS})
target_link_libraries(dravilo_web_app PRIVATE dravilo_web dravilo_driver dravilo_app dravilo_content dravilo_headless
                                              dravilo_runtime)
# The memory starts at the app's steady size (about 52 MB after every page, the decoded sound
# apart), so that start-up does not stop to grow it and copy it over, step by step.
target_link_options(dravilo_web_app PRIVATE
  --js-library ${web_library} -sINITIAL_MEMORY=67108864
  -sENVIRONMENT=web -sFORCE_FILESYSTEM=1 -sMODULARIZE=1 -sEXPORT_NAME=createDravilo
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=FS,ccall,UTF8ToString,stringToUTF8,lengthBytesUTF8)

# The site: page, glue, service worker, manifest and icons, the app and the pack.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
file(GLOB site_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/web/site/*)
add_custom_target(site ALL
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/web_site.py
          --app $<TARGET_FILE_DIR:dravilo_web_app> --src ${CMAKE_SOURCE_DIR}/src/platform/web/site
          --pack ${DRAVILO_PACK_DIR} --out ${CMAKE_BINARY_DIR}/site
  DEPENDS dravilo_web_app ${site_srcs} ${CMAKE_SOURCE_DIR}/tools/web_site.py
  VERBATIM)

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

# The same app for the site's recording of its first frame, run under node at build time: the
# page paints that frame from the recording while the app itself is still on its way.
set(first_frame_library ${CMAKE_SOURCE_DIR}/src/platform/web/first_frame_library.js)
add_executable(dravilo_first_frame ${CMAKE_SOURCE_DIR}/src/main_web.cpp)
set_target_properties(dravilo_first_frame PROPERTIES OUTPUT_NAME first_frame SUFFIX .js
                                                     LINK_DEPENDS ${first_frame_library})
target_compile_options(dravilo_first_frame PRIVATE ${DRAVILO_WARNINGS})
target_link_libraries(dravilo_first_frame PRIVATE dravilo_web dravilo_driver dravilo_app dravilo_content
                                                  dravilo_headless dravilo_runtime)
target_link_options(dravilo_first_frame PRIVATE
  --js-library ${first_frame_library} -sINITIAL_MEMORY=67108864
  -sENVIRONMENT=node -sNODERAWFS=1 -sMODULARIZE=1 -sEXPORT_NAME=createFirstFrame
  -sEXPORTED_FUNCTIONS=_main,_dravilo_start,_dravilo_step
  -sEXPORTED_RUNTIME_METHODS=ccall)

# The site: page, glue, service worker, manifest and icons, the app, the pack and the
# recording of the first frame.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
find_program(DRAVILO_NODE NAMES node nodejs REQUIRED)
file(GLOB site_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/web/site/*)
set(first_frame_json ${CMAKE_BINARY_DIR}/first_frame.json)
add_custom_target(site ALL
  COMMAND ${DRAVILO_NODE} --no-experimental-fetch ${CMAKE_SOURCE_DIR}/tools/first_frame.js $<TARGET_FILE:dravilo_first_frame>
          ${DRAVILO_PACK_DIR} ${first_frame_json}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/web_site.py
          --app $<TARGET_FILE_DIR:dravilo_web_app> --src ${CMAKE_SOURCE_DIR}/src/platform/web/site
          --pack ${DRAVILO_PACK_DIR} --first-frame ${first_frame_json} --out ${CMAKE_BINARY_DIR}/site
  DEPENDS dravilo_web_app dravilo_first_frame ${site_srcs} ${CMAKE_SOURCE_DIR}/tools/web_site.py
          ${CMAKE_SOURCE_DIR}/tools/first_frame.js
  VERBATIM)

# The unit and app tests built with em++ and run under node, so that nothing platform-bound or
# missing from emscripten's libc++ creeps into the shared code. GoogleTest is built from the
# source Debian ships with libgtest-dev.
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# The tests read the packs from the real disk.
set(node_link -sNODERAWFS=1 -sENVIRONMENT=node -sEXIT_RUNTIME=1)

file(GLOB unit_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/unit/*.cpp)
add_executable(unit_tests ${unit_srcs})
target_compile_options(unit_tests PRIVATE ${DRAVILO_WARNINGS})
target_compile_definitions(unit_tests PRIVATE TEST_PACK_DIR="${CMAKE_CURRENT_SOURCE_DIR}/pack"
                                             GOLDEN_DIR="${CMAKE_CURRENT_SOURCE_DIR}/unit/golden")
target_link_libraries(unit_tests PRIVATE dravilo_content dravilo_headless dravilo_runtime gtest_main)
target_link_options(unit_tests PRIVATE ${node_link})

file(GLOB app_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/app/*.cpp)
add_executable(app_tests ${app_srcs})
target_compile_options(app_tests PRIVATE ${DRAVILO_WARNINGS})
target_compile_definitions(app_tests PRIVATE PACK_DIR="${DRAVILO_PACK_DIR}" TEST_PACK_DIR="${CMAKE_CURRENT_SOURCE_DIR}/pack"
                                             FIXTURE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/fixtures"
                                             APP_GOLDEN_DIR="${CMAKE_CURRENT_SOURCE_DIR}/app/golden")
target_link_libraries(app_tests PRIVATE dravilo_driver dravilo_app dravilo_content dravilo_headless dravilo_runtime
                                        gtest_main)
target_link_options(app_tests PRIVATE ${node_link})

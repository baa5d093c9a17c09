# In the 32-bit Windows cross build: the platform-neutral engine tests (core,
# timeline, camera and shake noise, mesh reader, music ring, the stepped
# position's clock reports) as one Windows test program, the table of
# reference values and the clock benchmark, all run under Wine by the host
# build's tests (tests/win32/CMakeLists.txt). GoogleTest is compiled
# here from Debian's sources (package googletest): no MinGW build of it is
# packaged.
set(GOOGLETEST_SOURCE_DIR /usr/src/googletest/googletest CACHE PATH "GoogleTest sources for the cross build")
if(NOT EXISTS ${GOOGLETEST_SOURCE_DIR}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest sources not found in ${GOOGLETEST_SOURCE_DIR} (package googletest)")
endif()
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
add_subdirectory(${GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

set(_tests ${CMAKE_SOURCE_DIR}/tests)
add_executable(engine_tests_win32
  ${_tests}/support/test_main.cpp
  ${_tests}/core/heap_test.cpp
  ${_tests}/core/dyn_array_test.cpp
  ${_tests}/core/math_test.cpp
  ${_tests}/core/engine_context_test.cpp
  ${_tests}/timeline/track_eval_test.cpp
  ${_tests}/timeline/camera_test.cpp
  ${_tests}/timeline/timeline_fixture.cpp
  ${_tests}/scenes/camera_shake_test.cpp
  ${_tests}/mesh/matrix_test.cpp
  ${_tests}/mesh/mesh_processing_test.cpp
  ${_tests}/mesh/mesh_reader_test.cpp
  ${_tests}/audio/music_ring_test.cpp
  ${_tests}/audio/position_reports_test.cpp
  ${CMAKE_SOURCE_DIR}/tools/mesh_tool/mesh_file_writer.cpp)
target_link_libraries(engine_tests_win32 PRIVATE engine gtest)
luminal_warnings(engine_tests_win32)

add_executable(reference_values_win32 ${_tests}/win32/reference_values.cpp)
target_link_libraries(reference_values_win32 PRIVATE engine)
luminal_warnings(reference_values_win32)

# The clock benchmark as a Windows program: the waveOut device's clock
# measured under Wine (tests/win32/CMakeLists.txt runs a short one).
add_executable(clock_bench_win32
  ${CMAKE_SOURCE_DIR}/tools/clock_bench/clock_bench.cpp
  ${CMAKE_SOURCE_DIR}/tools/clock_bench/clock_stats.cpp)
target_link_libraries(clock_bench_win32 PRIVATE engine)
target_compile_definitions(clock_bench_win32 PRIVATE SHOW_BIN_DIR="${SHOW_BIN_DIR}")
luminal_warnings(clock_bench_win32)

set_target_properties(engine_tests_win32 reference_values_win32 clock_bench_win32 PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

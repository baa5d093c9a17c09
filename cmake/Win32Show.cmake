# Cross-builds the Windows show as a sub-build that reuses this build's host
# tools and generated content. Built as part of `all`; its executable lands in
# build-dir/win32/bin/luminal.exe next to copies of music.ogg and meshes.dat.
find_program(MINGW_CXX i686-w64-mingw32-g++-posix NAMES i686-w64-mingw32-g++)
if(NOT MINGW_CXX)
  message(STATUS "i686-w64-mingw32-g++ not found: the Windows show is not built")
  return()
endif()
include(ExternalProject)
ExternalProject_Add(show_win32
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${CMAKE_BINARY_DIR}/win32
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-i686.cmake
    -DCMAKE_BUILD_TYPE=Release
    -DHOST_BUILD_DIR=${CMAKE_BINARY_DIR}
    -DLUMINAL_WERROR=${LUMINAL_WERROR}
    -DLUMINAL_TESTS=${LUMINAL_TESTS}
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  USES_TERMINAL_BUILD ON)
# The sub-build runs host tools and reads generated content of this build.
get_property(_content GLOBAL PROPERTY LUMINAL_CONTENT_TARGETS)
if(_content)
  add_dependencies(show_win32 ${_content})
endif()

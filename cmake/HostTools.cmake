# host_tool(<name> <var>): sets <var> to the command that runs host tool
# <name>. In a native build that is the tool target itself; in a cross build
# it is the tool built by the host build in HOST_BUILD_DIR.
#
# add_host_tool(<name> <sources...>): defines a tool that runs on the build
# machine (native builds only).
function(host_tool name out)
  if(CMAKE_CROSSCOMPILING)
    set(${out} ${HOST_BUILD_DIR}/hosttools/${name} PARENT_SCOPE)
  else()
    set(${out} $<TARGET_FILE:${name}> PARENT_SCOPE)
  endif()
endfunction()

function(add_host_tool name)
  add_executable(${name} ${ARGN})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${HOST_TOOLS_OUT})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  luminal_warnings(${name})
endfunction()

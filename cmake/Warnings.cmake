# Our own code builds clean with these; third-party headers are included as
# system headers so their warnings stay out of our builds.
function(luminal_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra $<$<BOOL:${LUMINAL_WERROR}>:-Werror>)
endfunction()

# Makes the decoder header the engine and the fuzz targets compile: a copy of
# Debian's stb_vorbis (libstb-dev) with our fixes (stb_vorbis_fixes.patch)
# applied, in the build tree as ${STB_VORBIS_FIXED_DIR}/stb_vorbis_fixed.h.
# Targets that include it depend on the custom target stb_vorbis_fixed.
set(STB_VORBIS_FIXED_DIR ${CMAKE_BINARY_DIR}/stb_vorbis_fixed)
include_guard(GLOBAL)

set(_stb_vorbis_original /usr/include/stb/stb_vorbis.h)
set(_stb_vorbis_patch ${CMAKE_CURRENT_LIST_DIR}/stb_vorbis_fixes.patch)
if(NOT EXISTS ${_stb_vorbis_original})
  message(FATAL_ERROR "${_stb_vorbis_original} is missing: install libstb-dev")
endif()
find_program(PATCH_PROGRAM patch REQUIRED)

# Fuzz factor 0: a changed upstream header must fail loudly, not half-apply.
add_custom_command(
  OUTPUT ${STB_VORBIS_FIXED_DIR}/stb_vorbis_fixed.h
  COMMAND ${CMAKE_COMMAND} -E make_directory ${STB_VORBIS_FIXED_DIR}
  COMMAND ${PATCH_PROGRAM} --quiet --fuzz=0 --no-backup-if-mismatch
          --output=${STB_VORBIS_FIXED_DIR}/stb_vorbis_fixed.h
          ${_stb_vorbis_original} ${_stb_vorbis_patch}
  DEPENDS ${_stb_vorbis_original} ${_stb_vorbis_patch}
  COMMENT "Applying stb_vorbis_fixes.patch to Debian's stb_vorbis.h"
  VERBATIM)
add_custom_target(stb_vorbis_fixed DEPENDS ${STB_VORBIS_FIXED_DIR}/stb_vorbis_fixed.h)

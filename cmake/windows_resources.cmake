# Gives a Windows program its manifest (asInvoker, per-monitor DPI awareness, common controls 6,
# the supported systems) and its version information, compiled by windres into the executable.
set(KOVA_SETUP_VERSION "1.0.0.0" CACHE STRING "Version of the Windows programs (four numbers)")

function(kova_windows_resources target description)
  get_target_property(output_name ${target} OUTPUT_NAME)
  if(NOT output_name)
    set(output_name ${target})
  endif()
  string(REGEX REPLACE "\\.exe$" "" KOVA_INTERNAL_NAME ${output_name})
  set(KOVA_ORIGINAL_NAME ${KOVA_INTERNAL_NAME}.exe)
  set(KOVA_FILE_DESCRIPTION ${description})
  string(REPLACE "." "," KOVA_VERSION_COMMAS ${KOVA_SETUP_VERSION})
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}-resources)
  set(KOVA_MANIFEST_FILE ${dir}/program.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/program.manifest.in ${KOVA_MANIFEST_FILE} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/program.rc.in ${dir}/program.rc @ONLY)
  target_sources(${target} PRIVATE ${dir}/program.rc)
endfunction()

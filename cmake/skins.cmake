# The two default skins: src/toolkit/skins/{light,dark}.skin and their PNG textures, turned
# into binary collections by `setup-tool skin build` and embedded into a program as the
# raw-data resources "ZUTDEFAULTSKIN" and "ZUTDEFAULTSKIN_DARK". The Windows build takes the
# host's setup-tool (KOVA_HOST_SETUP_TOOL), as it does for KOVA-Setup.exe.
set(KOVA_SKIN_DIR ${CMAKE_BINARY_DIR}/skins)
set(KOVA_LIGHT_SKIN ${KOVA_SKIN_DIR}/ZUTDEFAULTSKIN.bin)
set(KOVA_DARK_SKIN ${KOVA_SKIN_DIR}/ZUTDEFAULTSKIN_DARK.bin)

function(kova_skin_tool out_tool out_target)
  if(WIN32)
    set(${out_tool} "${KOVA_HOST_SETUP_TOOL}" PARENT_SCOPE)
    set(${out_target} "" PARENT_SCOPE)
  else()
    set(${out_tool} $<TARGET_FILE:setup-tool> PARENT_SCOPE)
    set(${out_target} setup-tool PARENT_SCOPE)
  endif()
endfunction()

# Defines the target kova-skins that writes both binary collections.
function(kova_define_skins)
  kova_skin_tool(tool tool_target)
  if(WIN32 AND NOT tool)
    message(WARNING "KOVA_HOST_SETUP_TOOL is not set: the programs carry no default skins")
    return()
  endif()
  set(source_dir ${PROJECT_SOURCE_DIR}/src/toolkit/skins)
  file(GLOB_RECURSE textures CONFIGURE_DEPENDS ${source_dir}/textures/*.png)
  add_custom_command(OUTPUT ${KOVA_LIGHT_SKIN} ${KOVA_DARK_SKIN}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KOVA_SKIN_DIR}
    COMMAND ${tool} skin build ${source_dir}/light.skin -o ${KOVA_LIGHT_SKIN}
    COMMAND ${tool} skin build ${source_dir}/dark.skin -o ${KOVA_DARK_SKIN}
    DEPENDS ${source_dir}/light.skin ${source_dir}/dark.skin ${textures} ${tool_target} ${tool}
    COMMENT "Building the default skins"
    VERBATIM)
  add_custom_target(kova-skins DEPENDS ${KOVA_LIGHT_SKIN} ${KOVA_DARK_SKIN})
endfunction()

# Embeds both skins into `target`: on Windows as RT_RCDATA through a resource script, on the
# host in the executable's resource trailer, attached after each link.
function(kova_embed_skins target)
  if(NOT TARGET kova-skins)
    return()
  endif()
  add_dependencies(${target} kova-skins)
  if(WIN32)
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}-skins.rc)
    # Written only when its text changes: a newer script at every configure would compile it
    # again and relink every program that carries the skins, each with link-time optimisation.
    file(CONFIGURE OUTPUT ${rc}
         CONTENT "ZUTDEFAULTSKIN RCDATA \"${KOVA_LIGHT_SKIN}\"\nZUTDEFAULTSKIN_DARK RCDATA \"${KOVA_DARK_SKIN}\"\n"
         @ONLY)
    target_sources(${target} PRIVATE ${rc})
    set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS
                                "${KOVA_LIGHT_SKIN};${KOVA_DARK_SKIN}")
  else()
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND $<TARGET_FILE:setup-tool> resources $<TARGET_FILE:${target}>
              --add ZUTDEFAULTSKIN=${KOVA_LIGHT_SKIN} --add ZUTDEFAULTSKIN_DARK=${KOVA_DARK_SKIN}
              -o $<TARGET_FILE:${target}>
      VERBATIM)
  endif()
endfunction()

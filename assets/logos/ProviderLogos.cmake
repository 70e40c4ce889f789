# The providers' logos: each is drawn by logo_draw (our own drawing, no outside picture) as
# "Logo.bmp" and its mask "Logo_m.bmp", packed into a zip that the provider's module carries as
# RCDATA 101.
include_guard(GLOBAL)
include(${CMAKE_SOURCE_DIR}/cmake/QorResources.cmake)

if(NOT TARGET logo_draw)
  add_executable(logo_draw ${CMAKE_CURRENT_LIST_DIR}/logo_draw.cpp)
  target_link_libraries(logo_draw PRIVATE zipwrite)
  # A build tool, not a deliverable: keep it out of the device's output folder.
  set_target_properties(logo_draw PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools-bin)
endif()

# qor_provider_logo_zip(<target> <style> <out-var>): a target that draws the style's logo zip;
# <out-var> receives the zip's path.
function(qor_provider_logo_zip target style outvar)
  set(zip ${CMAKE_CURRENT_BINARY_DIR}/${target}.zip)
  add_custom_command(OUTPUT ${zip}
    COMMAND logo_draw ${style} ${zip}
    DEPENDS logo_draw
    COMMENT "Drawing the ${style} logo"
    VERBATIM)
  add_custom_target(${target} DEPENDS ${zip})
  set(${outvar} ${zip} PARENT_SCOPE)
endfunction()

# qor_attach_provider_logo(<module> <logo target> <resource script>)
function(qor_attach_provider_logo module logo script)
  qor_add_resources(${module} ${script})
  add_dependencies(${module} ${logo})
endfunction()

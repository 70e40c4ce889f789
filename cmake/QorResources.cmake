# qor_add_resources(<target> <script>...)
# Compiles each resource script (tools/rescomp describes the format) into a C++ source that is
# built into <target>, the module (program or library) that owns the resources. Call it on the
# module itself, not on a static library, so the compiled table is always linked in.
function(qor_add_resources target)
  foreach(script IN LISTS ARGN)
    get_filename_component(script_path ${script} ABSOLUTE)
    get_filename_component(stem ${script} NAME_WE)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_${stem}_resources.cpp)
    add_custom_command(OUTPUT ${out}
      COMMAND rescomp ${script_path} ${out} --depfile ${out}.d
      DEPENDS rescomp ${script_path}
      DEPFILE ${out}.d
      COMMENT "Compiling resources ${script} of ${target}"
      VERBATIM)
    target_sources(${target} PRIVATE ${out})
  endforeach()
  target_link_libraries(${target} PRIVATE qor_modules)
endfunction()

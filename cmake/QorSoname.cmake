# qor_library_soname(<variable> <library file> <fallback>)
# The file name a library is loaded by at run time: the SONAME recorded in the found file, or
# <fallback> when the file cannot be read. Libraries that are opened on first use rather than
# linked are opened by this name, so a build against one version never loads another.
function(qor_library_soname variable file fallback)
  set(name "${fallback}")
  if(file AND EXISTS "${file}" AND CMAKE_READELF)
    execute_process(COMMAND ${CMAKE_READELF} -d "${file}" OUTPUT_VARIABLE dynamic ERROR_QUIET)
    if(dynamic MATCHES "\\(SONAME\\)[^[]*\\[([^]]+)\\]")
      set(name "${CMAKE_MATCH_1}")
    endif()
  endif()
  set(${variable} "${name}" PARENT_SCOPE)
endfunction()

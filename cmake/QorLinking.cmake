# How the suite's programs and libraries are linked, so that starting a program costs the
# dynamic loader little: each symbol a library binds is looked up in the program's libraries in
# their load order, the program first, then the libraries it names, in the order it names them,
# then theirs. A library bound late in that order pays a lookup in every library before it.

# The C++ library binds some 1,700 of its own symbols at load, and the maths library is bound by
# most others: a C++ program names both first, before the platform's areas. The C library comes
# right after the text area (text/CMakeLists.txt), whose rand and srand must be found before the
# C library's own. Nothing else those libraries define is defined in the suite's programs or
# libraries, but for template code compiled into several of them, which is the same wherever it
# is found.
add_link_options("$<$<AND:$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>,$<LINK_LANGUAGE:CXX>>:LINKER:--push-state,--no-as-needed,-lstdc++,-lm,--pop-state>")

# A call from one function of a library to another of the same library is bound inside the
# library when it is linked, not looked up in every library of the process at its first call;
# the same for the library's own virtual functions and function pointers, looked up at load.
# Nothing in the suite means to replace a function of one of its libraries by defining it
# elsewhere; where a test program exports the same static code a module carries, the module's
# calls stay in its own copy. Data (a variable a program copies) is still found the ordinary way.
add_link_options("$<$<OR:$<STREQUAL:$<TARGET_PROPERTY:TYPE>,SHARED_LIBRARY>,$<STREQUAL:$<TARGET_PROPERTY:TYPE>,MODULE_LIBRARY>>:LINKER:-Bsymbolic-functions>")

# qor_load_first(<area> <imported library target>...)
# A program that links <area> names the given libraries first, before the platform's areas: each
# binds many of its own symbols at load (or another's of them), which costs a lookup in every
# library loaded before it.
function(qor_load_first area)
  set(files "")
  foreach(library IN LISTS ARGN)
    get_target_property(file ${library} IMPORTED_LOCATION)
    if(NOT file)
      get_target_property(configurations ${library} IMPORTED_CONFIGURATIONS)
      foreach(configuration IN LISTS configurations)
        get_target_property(file ${library} IMPORTED_LOCATION_${configuration})
        if(file)
          break()
        endif()
      endforeach()
    endif()
    if(NOT file)
      message(FATAL_ERROR "qor_load_first: no library file for ${library}")
    endif()
    string(APPEND files ",${file}")
  endforeach()
  target_link_options(${area} INTERFACE
    "$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:LINKER:--push-state,--no-as-needed${files},--pop-state>")
endfunction()

# Warnings for our own targets only; third-party headers come in as SYSTEM.
function(dunestrike_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    -Wnon-virtual-dtor -Woverloaded-virtual -Wold-style-cast)
  # GCC 12 reports false "maybe uninitialized" reads inside std::variant and std::regex once
  # optimisation and sanitizers are on; -Wuninitialized still catches the certain cases.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
  endif()
  if(DUNESTRIKE_WARNINGS_AS_ERRORS)
    # A precompiled header the compiler turns down is only slower, never wrong: say so, go on.
    target_compile_options(${target} PRIVATE -Werror -Wno-error=invalid-pch)
  endif()
  target_compile_options(${target} PRIVATE -Winvalid-pch)
endfunction()

# Libraries compiled at -O1 whatever the build type. The sanitizer build names the few whose code
# the tests spend their time in (the simulation, the course, the renderer and the scene art):
# unoptimised and instrumented, its races and generated scenes ran several times slower, while
# these libraries are a small part of its compile time.
set(DUNESTRIKE_OPTIMISED_LIBRARIES "" CACHE STRING "Libraries compiled at -O1 in any build (a list)")

# One static library per layer; sources are listed by the caller. Its links are its layer's
# arrows: cmake/Layers.cmake checks every include against them.
function(dunestrike_library target)
  add_library(${target} STATIC ${ARGN})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  dunestrike_warnings(${target})
  if(target IN_LIST DUNESTRIKE_OPTIMISED_LIBRARIES)
    # Optimised in an otherwise unoptimised build: the precompiled header is built without
    # optimisation, and the compiler refuses it for an optimised file.
    target_compile_options(${target} PRIVATE -O1)
  else()
    dunestrike_use_pch(${target})
  endif()
  dunestrike_layer(${target})
  if(DUNESTRIKE_UNITY_LIBRARIES)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON)
  endif()
endfunction()

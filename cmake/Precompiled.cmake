# Precompiled headers: the standard and third-party headers nearly every file of ours reads,
# compiled once per build and shared by every library (and, with the test framework's headers,
# by every test). Measured on this code: these save a second or more per test file and a few
# tenths per library file; JSON stays out, since few files read it and its precompiled form
# makes every other file slower to start. Our own headers stay out too, so a file that forgets
# an include still fails to compile.
option(DUNESTRIKE_PCH "Precompile the common standard and third-party headers" ON)
if(EMSCRIPTEN)
  set(DUNESTRIKE_PCH OFF)
endif()

set(DUNESTRIKE_PCH_HEADERS
  <algorithm> <array> <cstdint> <functional> <memory> <optional> <string> <string_view>
  <unordered_map> <utility> <variant> <vector>
  <fmt/format.h> <glm/glm.hpp> <glm/gtc/quaternion.hpp>)
# With GCC, the standard headers most of our files read besides: measured on a sample of 40
# library files of the debug build, 7 % less CPU time (two jobs on two cores). Clang reads a
# precompiled header lazily, so there the list stays short, and the sanitizer build still fails
# on a file that forgets one of these.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND DUNESTRIKE_PCH_HEADERS <map> <span> <coroutine> <chrono> <sstream> <typeindex> <set> <cmath>
       <filesystem> <tuple>)
endif()

# One donor target per set of headers; users take its compiled header (REUSE_FROM), so it is
# built once. The donor compiles an empty file with the same flags as our other targets.
function(dunestrike_pch_donor name)
  cmake_parse_arguments(ARG "" "" "HEADERS;LIBS" ${ARGN})
  set(anchor ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  file(CONFIGURE OUTPUT ${anchor} CONTENT "// Compiles the precompiled header of ${name}.\n")
  add_library(${name} OBJECT ${anchor})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  dunestrike_warnings(${name})
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
endfunction()

if(DUNESTRIKE_PCH)
  dunestrike_pch_donor(dunestrike_pch HEADERS ${DUNESTRIKE_PCH_HEADERS} LIBS fmt::fmt glm::glm)
  # The command line's files all read CLI11, about four CPU seconds a file on its own.
  dunestrike_pch_donor(dunestrike_cli_pch HEADERS <CLI/CLI.hpp> ${DUNESTRIKE_PCH_HEADERS}
                       LIBS fmt::fmt glm::glm CLI11::CLI11)
endif()

# Gives `target` the precompiled headers of `donor` (dunestrike_pch unless named), in place of
# any it had.
function(dunestrike_use_pch target)
  set(donor dunestrike_pch)
  if(ARGC GREATER 1)
    set(donor ${ARGV1})
  endif()
  if(DUNESTRIKE_PCH)
    set_property(TARGET ${target} PROPERTY PRECOMPILE_HEADERS_REUSE_FROM ${donor})
    add_dependencies(${target} ${donor})
  endif()
endfunction()

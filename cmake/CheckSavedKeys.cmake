# Saved key names live in save/SavedKeys.h and nowhere else: fails on a string literal anywhere
# in the game's or the engine's sources that spells one of its keys whole.
#   cmake -DROOT=<source dir> -P CheckSavedKeys.cmake
# With -DPLANT=<file> -DPLANT_AS=<path in the tree>, only that file is checked, as if it were at
# that path (the tests plant a literal this way without touching the tree).
# Comments may name keys. A literal that is not a key but happens to read like one (a field's
# name, a caption) carries "not a saved key" in a comment on its line. Tests are not checked:
# they spell the stored names on purpose, to pin what a save holds.
cmake_minimum_required(VERSION 3.25)

set(keys_file ${ROOT}/save/SavedKeys.h)
file(STRINGS ${keys_file} declarations REGEX "string_view k[A-Za-z0-9_]+ = \"[^\"]+\"")
set(keys "")
foreach(declaration ${declarations})
  string(REGEX REPLACE ".*= \"([^\"]+)\".*" "\\1" key "${declaration}")
  list(APPEND keys ${key})
endforeach()
list(LENGTH keys key_count)
if(key_count LESS 5)
  message(FATAL_ERROR "${keys_file}: found only ${key_count} key names; has its form changed?")
endif()
list(JOIN keys "|" alternatives)
set(literal "\"(${alternatives})\"")

if(DEFINED PLANT)
  set(files ${PLANT})
else()
  set(files "")
  foreach(folder ai app bench effects frontend garage platform race save scenes services track)
    file(GLOB_RECURSE found ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
    list(APPEND files ${found})
  endforeach()
  list(REMOVE_ITEM files ${keys_file})
endif()

set(failures "")
foreach(file ${files})
  file(READ ${file} content)
  if(NOT content MATCHES "${literal}")
    continue()
  endif()
  if(DEFINED PLANT)
    set(shown ${PLANT_AS})
  else()
    file(RELATIVE_PATH shown ${ROOT} ${file})
  endif()
  file(STRINGS ${file} lines REGEX "${literal}")
  foreach(line ${lines})
    if(line MATCHES "//.*not a saved key")
      continue()
    endif()
    # What follows // is a comment; a line in a block comment starts with * or /*.
    string(REGEX REPLACE "//.*" "" code "${line}")
    if(code MATCHES "^[ \t]*(/\\*|\\*)")
      continue()
    endif()
    if(code MATCHES "${literal}")
      string(STRIP "${line}" line)
      string(APPEND failures "\n  ${shown} spells the saved key \"${CMAKE_MATCH_1}\": ${line}")
    endif()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "saved key names belong in save/SavedKeys.h (use its constants):${failures}")
endif()

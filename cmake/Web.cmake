# The browser build's libraries, as the targets the native build finds with find_package.
# scripts/web compiles Bullet and SQLite from Debian's source packages into DUNESTRIKE_WEB_DEPS
# and links the header-only libraries' Debian headers there.
set(DUNESTRIKE_WEB_DEPS "${PROJECT_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH "Bullet, SQLite and headers for the browser build")
set(web_include "${DUNESTRIKE_WEB_DEPS}/include")
set(web_lib "${DUNESTRIKE_WEB_DEPS}/lib")
foreach(library libsqlite3.a libBulletDynamics.a libBulletCollision.a libLinearMath.a)
  if(NOT EXISTS "${web_lib}/${library}")
    message(FATAL_ERROR "${web_lib}/${library} is missing: run scripts/web build")
  endif()
endforeach()

function(web_interface name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${web_include}"
                                           INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${web_include}")
endfunction()

web_interface(fmt::fmt)
# Debian ships fmt's sources as headers too: header-only mode needs no compiled library.
set_property(TARGET fmt::fmt APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS FMT_HEADER_ONLY=1)
web_interface(CLI11::CLI11)
web_interface(nlohmann_json::nlohmann_json)
web_interface(glm::glm)
web_interface(SQLite::SQLite3)
set_property(TARGET SQLite::SQLite3 PROPERTY INTERFACE_LINK_LIBRARIES "${web_lib}/libsqlite3.a")
web_interface(OpenAL::OpenAL)
set_property(TARGET OpenAL::OpenAL PROPERTY INTERFACE_LINK_LIBRARIES openal)
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)

set(BULLET_INCLUDE_DIRS "${web_include}/bullet")
set(BULLET_LIBRARIES "${web_lib}/libBulletDynamics.a" "${web_lib}/libBulletCollision.a" "${web_lib}/libLinearMath.a")

# Shaders get the GLSL ES 3.00 version line (platform/render/gl/GlslVersion.h).
add_compile_definitions(DUNESTRIKE_GLES=1)
set(DUNESTRIKE_TESTS OFF CACHE BOOL "" FORCE)
set(DUNESTRIKE_BENCH OFF CACHE BOOL "" FORCE)

# Where the page's files go: the .js, .wasm and .data here; scripts/web adds the static files.
set(DUNESTRIKE_WEB_SITE "${PROJECT_SOURCE_DIR}/build/web" CACHE PATH "The browser build's site folder")

# What this Emscripten's C++ library lacks of C++20 (cmake/web-compat).
include_directories(BEFORE SYSTEM "${PROJECT_SOURCE_DIR}/cmake/web-compat")
add_compile_options("SHELL:-include ${PROJECT_SOURCE_DIR}/cmake/web-compat/web_compat.h")

# Settings of the web build (emscripten), included by the top CMakeLists.txt.
set(M3_WEB_PREFIX "" CACHE PATH "The prefix of the web libraries (tools/web_libs.sh prints it)")
if(NOT M3_WEB_PREFIX)
  message(FATAL_ERROR "Set M3_WEB_PREFIX to the prefix tools/web_libs.sh printed (tools/web.sh does)")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH "${M3_WEB_PREFIX}")
list(APPEND CMAKE_PREFIX_PATH "${M3_WEB_PREFIX}")
# The libraries are built as Release; the game may be built small (MinSizeRel) over them.
set(CMAKE_MAP_IMPORTED_CONFIG_MINSIZEREL Release)
set(CMAKE_MAP_IMPORTED_CONFIG_RELWITHDEBINFO Release)
set(CMAKE_MAP_IMPORTED_CONFIG_DEBUG Release)

# Exceptions are part of the code's contract (settings and JSON errors); emscripten turns them off
# unless asked.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# libc++ 13 keeps <coroutine> under std::experimental.
include_directories(BEFORE SYSTEM "${PROJECT_SOURCE_DIR}/platform/web/shim")
# clang 14 still looks the coroutine traits up under std::experimental first, and says so.
add_compile_options(-Wno-deprecated-experimental-coroutine)

set(M3_JSON_INCLUDE "${CMAKE_BINARY_DIR}/json-include")
file(COPY /usr/include/nlohmann DESTINATION "${M3_JSON_INCLUDE}")
add_library(nlohmann_json_web INTERFACE)
target_include_directories(nlohmann_json_web SYSTEM INTERFACE "${M3_JSON_INCLUDE}")
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json_web)
# CLI11 (header only) the same way: the page's arguments go through the game's one parser.
file(COPY /usr/include/CLI DESTINATION "${M3_JSON_INCLUDE}")
add_library(cli11_web INTERFACE)
target_include_directories(cli11_web SYSTEM INTERFACE "${M3_JSON_INCLUDE}")
add_library(CLI11::CLI11 ALIAS cli11_web)

# HarfBuzz's CMake package asks for Threads without finding it first.
find_package(Threads REQUIRED)
# emscripten's sysroot holds a config of its own SDL2 port, which would download it.
set(SDL2_DIR "${M3_WEB_PREFIX}/lib/cmake/SDL2" CACHE PATH "" FORCE)
find_package(SDL2 REQUIRED CONFIG)
find_package(harfbuzz CONFIG)
find_package(Freetype REQUIRED)
find_package(SDL2_ttf REQUIRED CONFIG)
find_package(PNG REQUIRED)
find_package(box2d 2.4 REQUIRED CONFIG)
# Built static, the libraries name their targets NAME-static; the game links the plain names.
foreach(lib SDL2::SDL2 SDL2_ttf::SDL2_ttf)
  if(NOT TARGET ${lib})
    add_library(${lib} INTERFACE IMPORTED)
    target_link_libraries(${lib} INTERFACE ${lib}-static)
  endif()
endforeach()

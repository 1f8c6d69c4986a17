# The web game: match3.html (from web/index.html), match3.js, match3.wasm and match3.data (the
# fonts and the settings' template), all in the build folder.
add_executable(match3 web_main.cpp)
target_link_libraries(match3 PRIVATE m3_app)
set_target_properties(match3 PROPERTIES SUFFIX ".html")
set(M3_PAGE "${CMAKE_CURRENT_SOURCE_DIR}/web/index.html")
set(M3_FONTS /usr/share/fonts/truetype/noto/NotoSans-Regular.ttf /usr/share/fonts/truetype/noto/NotoSans-Bold.ttf
  /usr/share/fonts/truetype/noto/NotoSansBengali-Regular.ttf /usr/share/fonts/truetype/noto/NotoSansBengali-Bold.ttf)
# SHELL: keeps CMake from merging the repeated option.
set(M3_PRELOAD_LIST "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/config/development.json@/config/template.json")
foreach(font ${M3_FONTS})
  list(APPEND M3_PRELOAD_LIST "SHELL:--preload-file ${font}@${font}")  # where the desktop finds them too
endforeach()
target_link_options(match3 PRIVATE
  --shell-file "${M3_PAGE}"
  ${M3_PRELOAD_LIST}
  -lidbfs.js
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=33554432
  -sENVIRONMENT=web
  -sFORCE_FILESYSTEM=1
  -sEXPORTED_RUNTIME_METHODS=ccall
  # Debian's emscripten has no HTML minifier.
  -sMINIFY_HTML=0
  # SDL's audio resumes the browser's audio context on the first touch with these helpers (the
  # list is in a file: a "$" on a command line that make runs does not survive).
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_CURRENT_SOURCE_DIR}/web/library_funcs.json")
set_property(TARGET match3 APPEND PROPERTY LINK_DEPENDS "${M3_PAGE}" ${M3_FONTS} "${PROJECT_SOURCE_DIR}/config/development.json")

# What the service serves (serve --web build-web/site): the page as index.html, its script, the
# program and its data, each with a gzip copy that clients which accept it get instead.
set(M3_SITE "${CMAKE_BINARY_DIR}/site")
add_custom_command(TARGET match3 POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E make_directory "${M3_SITE}"
  COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_BINARY_DIR}/match3.html" "${M3_SITE}/index.html"
  COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_BINARY_DIR}/match3.js" "${CMAKE_BINARY_DIR}/match3.wasm"
          "${CMAKE_BINARY_DIR}/match3.data" "${M3_SITE}/"
  COMMAND gzip -9 -n -f -k "${M3_SITE}/index.html" "${M3_SITE}/match3.js" "${M3_SITE}/match3.wasm" "${M3_SITE}/match3.data"
  VERBATIM)

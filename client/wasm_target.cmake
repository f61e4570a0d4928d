# The client as WebAssembly: main.cpp over the browser ports and the mv_client library.
set(MV_BROWSER_DIR ${CMAKE_CURRENT_SOURCE_DIR}/platform/browser)

# The browser ports without the entry, shared with other WebAssembly programs (the UI benchmark).
set(MV_BROWSER_PORTS ${MV_BROWSER_SOURCES})
list(FILTER MV_BROWSER_PORTS EXCLUDE REGEX "/main\\.cpp$")
add_library(mv_browser STATIC ${MV_BROWSER_PORTS})
target_link_libraries(mv_browser PUBLIC mv_client)

# Link settings of every WebAssembly program of the client.
set(MV_WASM_LINK_FLAGS
  -sMODULARIZE=1 -sEXPORT_ES6=1 -sENVIRONMENT=web
  -sMALLOC=emmalloc -sFILESYSTEM=0 -sALLOW_MEMORY_GROWTH=1
  -sTOTAL_STACK=262144 -sINITIAL_MEMORY=2097152
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  --js-library ${MV_BROWSER_DIR}/library_marvolt.js
  CACHE INTERNAL "")

add_executable(marvolt ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
target_link_libraries(marvolt PRIVATE mv_browser)
# The function names stay out of the shipped file, in marvolt.js.symbols beside it, for the size
# measurement's listing of the largest functions. The page hands the module no options (start.js
# calls it bare), so the loader reads none, and it never evaluates code from text.
target_link_options(marvolt PRIVATE ${MV_WASM_LINK_FLAGS} -sEXPORT_NAME=MarvoltClient
  -sINCOMING_MODULE_JS_API=[] -sDYNAMIC_EXECUTION=0
  --extern-post-js ${MV_BROWSER_DIR}/start.js --emit-symbol-map)
set_target_properties(marvolt PROPERTIES SUFFIX ".js"
  LINK_DEPENDS "${MV_BROWSER_DIR}/library_marvolt.js;${MV_BROWSER_DIR}/start.js")
# The loader as served: the toolchain's glue keeps its long local names; esbuild (an npm package
# of the build, as lucide-static is for the symbols) renames and packs them, a fifth off the
# loader's Brotli size.
add_custom_command(TARGET marvolt POST_BUILD
  COMMAND ${CMAKE_SOURCE_DIR}/node_modules/.bin/esbuild $<TARGET_FILE:marvolt> --minify --format=esm
          --target=es2020 --log-level=warning --allow-overwrite --outfile=$<TARGET_FILE:marvolt>
  VERBATIM)

# The UI runtime's diff, nodes and patch buffer run on every frame, mostly as the browser's
# baseline code (hot paths reach its optimising compiler only after many frames), where every
# call left in costs: they are built for speed, with inlining. -Oz alone turns inlining off for
# the whole file (the toolchain's INLINING_LIMIT), which a later -O2 does not undo. About 3 KiB
# of Brotli more; the rest of the client is built for size.
set(MV_UI_HOT_SOURCES ${MV_CORE_SOURCES})
list(FILTER MV_UI_HOT_SOURCES INCLUDE REGEX "/ui/(runtime|node|patch)\\.cpp$")
set_source_files_properties(${MV_UI_HOT_SOURCES}
  PROPERTIES COMPILE_OPTIONS "-O2;-sINLINING_LIMIT=0")

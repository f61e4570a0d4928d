# Assembles the web files the browser and the host serve: the index page with its references
# filled in, and every script, style sheet and WebAssembly file under /assets/ with a content
# hash in its name. The desktop host's page modules (web/host) are not part of it: the host
# embeds and names them itself, and a browser never loads them.
# The client's stylesheet and its first screen in web mode, with the rules that screen uses, come
# from the client's own code, written by the marvolt_page_parts program (client/page_parts.cpp):
# the page paints that screen before the style sheet file and the WebAssembly have arrived.
#   cmake -DSRC=<web/> -DWASM_DIR=<dir with marvolt.js/.wasm> -DPAGE_PARTS=<marvolt_page_parts's output>
#         -DOUT=<output dir> -P bundle_web.cmake

function(hashed_name path stem ext out)
  file(SHA256 ${path} digest)
  string(SUBSTRING ${digest} 0 10 short)
  set(${out} "${stem}-${short}.${ext}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT}/assets)

# The WebAssembly file first: the client's loader must name it.
hashed_name(${WASM_DIR}/marvolt.wasm marvolt wasm wasm_name)
file(COPY_FILE ${WASM_DIR}/marvolt.wasm ${OUT}/assets/${wasm_name})
file(READ ${WASM_DIR}/marvolt.js loader)
string(REPLACE "marvolt.wasm" "${wasm_name}" loader "${loader}")
file(WRITE ${OUT}/marvolt.js.tmp "${loader}")
hashed_name(${OUT}/marvolt.js.tmp marvolt js main_name)
file(RENAME ${OUT}/marvolt.js.tmp ${OUT}/assets/${main_name})

# The page's own rules, then the client's.
file(READ ${SRC}/style.css base_style)
file(READ ${PAGE_PARTS}/client.css client_style)
file(WRITE ${OUT}/style.css.tmp "${base_style}${client_style}")
hashed_name(${OUT}/style.css.tmp style css style_name)
file(RENAME ${OUT}/style.css.tmp ${OUT}/assets/${style_name})
file(COPY_FILE ${SRC}/icon.png ${OUT}/icon.png)

file(READ ${SRC}/index.html page)
string(REPLACE "@STYLE@" "/assets/${style_name}" page "${page}")
# The page's own rules and the client's rules that its first screen uses, in the page itself.
file(READ ${PAGE_PARTS}/first_screen.css first_style)
string(STRIP "${base_style}${first_style}" first_style)
string(REPLACE "@FIRST_STYLE@" "${first_style}" page "${page}")
string(REPLACE "@MAIN@" "/assets/${main_name}" page "${page}")
string(REPLACE "@WASM@" "/assets/${wasm_name}" page "${page}")
file(READ ${PAGE_PARTS}/first_screen.html first_screen)
string(STRIP "${first_screen}" first_screen)
string(REPLACE "@FIRST_SCREEN@" "${first_screen}" page "${page}")
file(READ ${PAGE_PARTS}/fatal_screen.html fatal_screen)
string(STRIP "${fatal_screen}" fatal_screen)
string(REPLACE "@FATAL_SCREEN@" "${fatal_screen}" page "${page}")
file(WRITE ${OUT}/index.html "${page}")

# Settings of the WebAssembly build (Emscripten toolchain).

# WebAssembly features, for compiling and linking alike. Native exceptions: a throw in a render
# reaches the root's error screen, and unlike the JS-emulated form no call pays for an invoke
# trampoline through JavaScript. Bulk memory: zeroing and copying become single instructions
# instead of calls into a byte loop (every node built is zeroed first); every browser the client
# supports has it.
set(MV_WASM_FEATURES -fwasm-exceptions -mbulk-memory)
set(CMAKE_CXX_FLAGS_RELEASE "-DNDEBUG" CACHE STRING "" FORCE)  # -Oz below decides
# No run-time type information: nothing asks a type its name or casts across a hierarchy, and
# every std::function's target would otherwise carry its mangled name in the data section.
# Link-time optimisation: the screens call across files all the time (builders, records, the
# runtime), and only the link sees all of them at once: about a twentieth smaller and a little
# faster, for some 15 s more per relink.
add_compile_options(${MV_WASM_FEATURES} -Oz -flto $<$<COMPILE_LANGUAGE:CXX>:-fno-rtti>)
add_link_options(${MV_WASM_FEATURES} -Oz -flto)

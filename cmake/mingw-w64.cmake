# Cross-compiling the Windows host with Debian's mingw-w64 (posix threads: std::mutex and
# std::condition_variable need them). MV_WIN_DEPS is the prefix of the libraries built for
# the target (brotli, libsodium); tests run under Wine through MV_WIN_EMULATOR.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(MV_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MV_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MV_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${MV_MINGW}-windres)

set(MV_WIN_DEPS "" CACHE PATH "Prefix of the target's libraries")
set(CMAKE_FIND_ROOT_PATH /usr/${MV_MINGW} ${MV_WIN_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(MV_WIN_EMULATOR "" CACHE FILEPATH "Runs a Windows program here (a Wine wrapper)")
if(MV_WIN_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${MV_WIN_EMULATOR})
endif()
# One self-contained executable: no MinGW runtime DLLs to ship or to find under Wine.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

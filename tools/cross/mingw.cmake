# Shared by mingw64.cmake and mingw32.cmake: Debian's mingw-w64 for LNR_MINGW_TRIPLET with the
# posix thread model (std::thread and std::mutex; the win32 model has neither in GCC 12) and
# the runtime linked in (libgcc, libstdc++ and winpthreads), so that a program is one .exe
# with no DLL of the compiler's beside it.  tools/cross/setup-windows.sh installs it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${LNR_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LNR_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${LNR_MINGW_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${LNR_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# Test programs (and the test discovery after each build) run under Wine, headless, in a Wine
# prefix of the build directory's own.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${CMAKE_BINARY_DIR}/wine)

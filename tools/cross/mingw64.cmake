# 64-bit Windows (x86-64) with Debian's mingw-w64, the programs run under Wine:
#   cmake -S . -B build-win64 -DCMAKE_TOOLCHAIN_FILE=tools/cross/mingw64.cmake
#   (make test-windows-portable-win64)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(LNR_MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)

# 32-bit Windows (i686; many Windows boards are 32-bit programs) with Debian's mingw-w64, the
# programs run under Wine (wine32):
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=tools/cross/mingw32.cmake
#   (make test-windows-portable-win32)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(LNR_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)

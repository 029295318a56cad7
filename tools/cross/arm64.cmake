# 64-bit ARM (arm64: a Raspberry Pi 3, 4 or 5 on a 64-bit OS):
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=tools/cross/arm64.cmake   (make test-arm64)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(LNR_TRIPLET aarch64-linux-gnu)
set(LNR_QEMU_ARCH aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/arm.cmake)

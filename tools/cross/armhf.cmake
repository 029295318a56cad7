# 32-bit ARM with hardware floating point (Debian's armhf: ARMv7, a Raspberry Pi 2, 3 or 4 on a
# 32-bit OS):
#   cmake -S . -B build-armhf -DCMAKE_TOOLCHAIN_FILE=tools/cross/armhf.cmake   (make test-armhf)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(LNR_TRIPLET arm-linux-gnueabihf)
set(LNR_QEMU_ARCH arm)
include(${CMAKE_CURRENT_LIST_DIR}/arm.cmake)

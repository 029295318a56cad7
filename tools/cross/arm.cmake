# Shared by the cross toolchain files beside it: Debian's cross compiler for LNR_TRIPLET and the
# target's multiarch libraries (libsodium-dev:ARCH, libgtest-dev:ARCH, libgmock-dev:ARCH), which
# CMake finds under /usr/lib/LNR_TRIPLET once CMAKE_LIBRARY_ARCHITECTURE names it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_CXX_COMPILER ${LNR_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${LNR_TRIPLET})
# The test programs run under qemu-user, and so do the programs they start (through binfmt_misc,
# tools/cross/setup-arm.sh).  qemu is given no -L: the target's programs load the multiarch C library
# (libc6:ARCH, /lib/ld-linux-*.so), as on the board.  With -L /usr/LNR_TRIPLET (the cross
# compiler's copy) every forked child spins for good under qemu 7.2.
find_program(LNR_QEMU NAMES qemu-${LNR_QEMU_ARCH}-static qemu-${LNR_QEMU_ARCH} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${LNR_QEMU})

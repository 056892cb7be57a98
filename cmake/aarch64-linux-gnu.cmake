# Cross-builds for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu; the
# programs and tests run here under qemu-user (Debian's qemu-user), with
# Debian's libc6-arm64-cross as their system root.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(QUORRIN_CROSS_TRIPLET aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${QUORRIN_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${QUORRIN_CROSS_TRIPLET}-g++)

list(APPEND CMAKE_FIND_ROOT_PATH /usr/${QUORRIN_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64;-L;/usr/${QUORRIN_CROSS_TRIPLET})

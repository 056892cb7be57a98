# Cross-builds for 64-bit Windows with Debian's mingw-w64 (the POSIX-threads
# variant, whose C++ library has std::thread). Programs are linked statically
# so that nothing has to be shipped beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUORRIN_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUORRIN_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUORRIN_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${QUORRIN_MINGW_TRIPLET}-windres)

# Libraries and headers come only from the target's sysroot and the prefixes
# given in CMAKE_PREFIX_PATH / CMAKE_FIND_ROOT_PATH (the cross-built toolkit);
# programs from the build machine.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${QUORRIN_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

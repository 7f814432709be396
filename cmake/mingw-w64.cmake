# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the movra developers
# Cross-building for 64-bit Windows with Debian's mingw-w64 (the posix thread model, which
# std::mutex and std::thread need). Libraries built for the target are found under
# CMAKE_PREFIX_PATH only, never among the build machine's.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(MINGW_TRIPLET x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLET}-windres)

# MOVRA_TARGET_PREFIX: where scripts/windows.sh installs the libraries it builds for the target.
set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLET} ${MOVRA_TARGET_PREFIX})
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MOVRA_TARGET_PREFIX)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained movra.exe: the compiler's runtime libraries are linked in, and zlib's
# static library is taken instead of the import library of its DLL.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(ZLIB_USE_STATIC_LIBS ON)

# Tests, and the discovery of the test cases, run the Windows programs under wine.
find_program(MOVRA_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(MOVRA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${MOVRA_WINE})
endif()

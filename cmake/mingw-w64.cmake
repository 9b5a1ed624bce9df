# Cross-builds for 64-bit Windows with Debian's mingw-w64 (the posix thread
# model, for std::thread), running what it builds under Wine (scripts/windows-deps
# first builds the libraries it links):
#   cmake --preset windows
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
# The libraries scripts/windows-deps builds from Debian's sources for
# Windows (OpenSSL's libcrypto), linked in whole.
if(TAMSEL_WINDOWS_DEPS)
  list(APPEND CMAKE_FIND_ROOT_PATH ${TAMSEL_WINDOWS_DEPS})
  set(OPENSSL_USE_STATIC_LIBS TRUE)
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The C++ runtime goes into the programs, so that Wine needs no DLL path.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static")
find_program(TAMSEL_WINE NAMES wine64 wine PATHS /usr/lib/wine)
if(TAMSEL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TAMSEL_WINE})
endif()

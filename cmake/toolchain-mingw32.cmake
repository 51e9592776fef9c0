# Cross-builds the 32-bit Windows programs with Debian's MinGW-w64 (i686, posix threads, so
# that std::thread and std::mutex exist). The libraries that Debian does not ship for MinGW
# come from the prefix that scripts/install-win32-deps fills.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(KOVA_MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_C_COMPILER ${KOVA_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KOVA_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${KOVA_MINGW_TRIPLET}-windres)

if(NOT KOVA_WIN32_PREFIX)
  if(DEFINED ENV{KOVA_WIN32_PREFIX})
    set(KOVA_WIN32_PREFIX $ENV{KOVA_WIN32_PREFIX})
  else()
    set(KOVA_WIN32_PREFIX /opt/kova-win32)
  endif()
endif()
# try_compile runs in a fresh project that sees only what is listed here.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KOVA_WIN32_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${KOVA_MINGW_TRIPLET} ${KOVA_WIN32_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config must read the cross prefix's .pc files, never the host's.
set(ENV{PKG_CONFIG_LIBDIR} ${KOVA_WIN32_PREFIX}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# No MinGW DLL beside the program: the C and C++ runtimes and winpthread go in statically.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# CTest runs the test programs under Wine; scripts/test-win32 gives it a fresh prefix.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)

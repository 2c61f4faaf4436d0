# Cross-compiles phmap for 32-bit Windows with Debian's MinGW-w64 (the posix
# thread model: the win32 one lacks std::mutex and std::thread) against a Qt
# 5.15 built for the same target. PHMAP_WIN_PREFIX (cache or environment)
# names the folder holding qt/ and deps/, as scripts/windows-qt lays it out.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(PHMAP_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER ${PHMAP_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PHMAP_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${PHMAP_MINGW_TRIPLE}-windres)

if(NOT PHMAP_WIN_PREFIX)
  set(PHMAP_WIN_PREFIX "$ENV{PHMAP_WIN_PREFIX}")
endif()
if(NOT PHMAP_WIN_PREFIX)
  message(FATAL_ERROR "PHMAP_WIN_PREFIX must name the folder with the Windows Qt (qt/) and libraries (deps/): run scripts/windows-qt")
endif()
# try_compile projects read this file again, without the cache.
set(ENV{PHMAP_WIN_PREFIX} "${PHMAP_WIN_PREFIX}")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PHMAP_WIN_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${PHMAP_MINGW_TRIPLE} ${PHMAP_WIN_PREFIX}/qt ${PHMAP_WIN_PREFIX}/deps)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config looks only at the target's libraries.
set(ENV{PKG_CONFIG_LIBDIR} "${PHMAP_WIN_PREFIX}/deps/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

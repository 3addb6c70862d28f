# Cross-building for 64-bit Windows with Debian's mingw-w64, in its POSIX threads form
# (g++-mingw-w64-x86-64-posix), which std::thread and std::mutex need.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TESSARON_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TESSARON_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TESSARON_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TESSARON_MINGW_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${TESSARON_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The programs run where no mingw runtime is installed (and under Wine without one on its path):
# the compiler's own libraries are linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# Tests run through Wine from CTest.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)

# Cross-build for 64-bit Windows with Debian's mingw-w64 (posix thread model: GCC 12's win32 model
# has no std::mutex). The programs link libgcc, libstdc++ and winpthread statically, so they import
# only system DLLs; tests run under wine through CMAKE_CROSSCOMPILING_EMULATOR.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(K38_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${K38_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${K38_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${K38_MINGW_TRIPLE}-windres)

# Headers and libraries come from the mingw tree and from the prefixes named in CMAKE_PREFIX_PATH
# (the cross-built dependencies), never from the build machine's own /usr.
set(CMAKE_FIND_ROOT_PATH /usr/${K38_MINGW_TRIPLE} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# -static takes the .a of every library that has one: libgcc, libstdc++, winpthread, zlib; system
# DLLs have only import libraries and stay DLL imports. It works for executables and DLLs alike.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Each build folder gets its own wine prefix, made on first use.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-emulator.sh ${CMAKE_BINARY_DIR}/wineprefix)

# Test discovery runs the test programs; at test time they run under the emulator like the tests,
# so building needs no wine.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

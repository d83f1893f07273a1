# What makes a full build quicker (test.sh builds four configurations from nothing); each part can
# be switched off on the cmake command line.

# Unity build: each target compiles its .cpp files in batches, so the heavy headers (the standard
# library, GoogleTest, nlohmann/json, SDL) are read once per batch instead of once per file.
# -DCMAKE_UNITY_BUILD=OFF compiles file by file (quicker rebuilds after a small change).
if(NOT DEFINED CMAKE_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
endif()
if(NOT DEFINED CMAKE_UNITY_BUILD_BATCH_SIZE)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)
endif()
# In a batch every .cpp file is included by the batch's file, so GCC takes a class that a .cpp file
# defines around its file-local types for a header's class and warns; compiled alone it would not.
if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
endif()

# LLVM's linker where the compiler can use it: the sanitizer builds link many large test programs.
# -DVANTOREL_LINKER=default keeps the compiler's own linker, as the MinGW-w64 cross build does
# (its compiler driver ran its own linker with -fuse-ld=lld all the same).
set(VANTOREL_LINKER lld CACHE STRING "Linker passed to the compiler as -fuse-ld= (\"default\": the compiler's own)")
if(NOT VANTOREL_LINKER STREQUAL "default" AND NOT WIN32)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=${VANTOREL_LINKER} VANTOREL_LINKER_${VANTOREL_LINKER}_WORKS)
  if(VANTOREL_LINKER_${VANTOREL_LINKER}_WORKS)
    add_link_options(-fuse-ld=${VANTOREL_LINKER})
  else()
    message(STATUS "Linker ${VANTOREL_LINKER} not usable here; the compiler's own links")
  endif()
endif()

# Sanitizer builds keep line tables only: every frame of a report still names its file and line,
# while compiling and linking are quicker than with full debug information. Set to -g for a
# debugger's view of local variables.
set(VANTOREL_SANITIZER_DEBUG_INFO -g1 CACHE STRING "Debug information option of the sanitizer builds")
if(VANTOREL_SANITIZE OR VANTOREL_TSAN)
  add_compile_options($<$<CONFIG:Debug,RelWithDebInfo>:${VANTOREL_SANITIZER_DEBUG_INFO}>)
endif()

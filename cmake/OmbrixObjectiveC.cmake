# Objective-C++ for the workspace and screen-capture adapters (.mm files,
# manual retain and release, blocks). On Apple: the SDK's runtime. Elsewhere
# only with clang, against GCC's Objective-C runtime (libobjc) and the blocks
# runtime, where the adapters run over the Objective-C stand-in; g++ has no
# blocks, so its builds leave them out. OMBRIX_OBJC says whether they build;
# ombrix_objc_runtime carries the flags and libraries. CMake hands .mm files
# to the C++ compiler, which compiles them as Objective-C++.
set(OMBRIX_OBJC OFF)
add_library(ombrix_objc_runtime INTERFACE)
if(APPLE)
  set(OMBRIX_OBJC ON)
  target_compile_options(ombrix_objc_runtime INTERFACE -fno-objc-arc -fblocks)
elseif(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libobjc.so
    OUTPUT_VARIABLE objc_library OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(objc_directory "${objc_library}" DIRECTORY)
  find_path(OMBRIX_OBJC_INCLUDE_DIR objc/runtime.h PATHS "${objc_directory}/include" NO_DEFAULT_PATH)
  find_path(OMBRIX_BLOCKS_INCLUDE_DIR Block.h)
  find_library(OMBRIX_BLOCKS_LIBRARY BlocksRuntime)
  if(IS_ABSOLUTE "${objc_library}" AND OMBRIX_OBJC_INCLUDE_DIR AND OMBRIX_BLOCKS_LIBRARY
     AND OMBRIX_BLOCKS_INCLUDE_DIR)
    set(OMBRIX_OBJC ON)
  elseif(BUILD_TESTING)
    # Off Apple the adapters exist only to be tested; a test build must not skip them quietly.
    message(FATAL_ERROR "The Objective-C adapters' tests need GCC's Objective-C runtime and the "
      "blocks runtime with clang (scripts/bootstrap --test installs them)")
  endif()
endif()
if(OMBRIX_OBJC AND NOT APPLE)
  # After clang's own headers: GCC's include folder also holds its stddef.h and friends.
  target_compile_options(ombrix_objc_runtime INTERFACE -fobjc-runtime=gcc -fblocks -fno-objc-arc
    "SHELL:-idirafter ${OMBRIX_OBJC_INCLUDE_DIR}")
  target_link_libraries(ombrix_objc_runtime INTERFACE "${objc_library}" "${OMBRIX_BLOCKS_LIBRARY}")
endif()


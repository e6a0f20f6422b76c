# Every target of ours links ombrix_warnings; third-party code does not.
add_library(ombrix_warnings INTERFACE)
target_compile_options(ombrix_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
  -Wcast-align -Woverloaded-virtual -Wconversion -Wsign-conversion
  -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough)
if(OMBRIX_WERROR)
  target_compile_options(ombrix_warnings INTERFACE -Werror)
endif()
# GCC 12 at -O3 warns falsely on inlined std::string code: of overlapping copies in
# "literal" + string, and of members "maybe used uninitialized" in arrays of cases. GCC 13 no
# longer does; both stopped the release build.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(ombrix_warnings INTERFACE -Wno-restrict -Wno-maybe-uninitialized)
endif()
# A call newer than the deployment target must sit behind an availability check,
# or it fails at load time on an older macOS; a newer SDK's other warnings do not
# break a Mac build unless OMBRIX_WERROR is on.
if(APPLE)
  target_compile_options(ombrix_warnings INTERFACE -Werror=unguarded-availability-new)
endif()

# Registers a libFuzzer target when fuzzing is enabled (clang only). The fuzz
# preset builds only the `fuzzers` target, which collects them all.
if(OMBRIX_FUZZ)
  add_custom_target(fuzzers)
endif()
function(ombrix_add_fuzzer name)
  if(NOT OMBRIX_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARGN})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(fuzzers ${name})
endfunction()

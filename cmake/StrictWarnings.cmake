# Our own code builds with every warning as an error.
function(azro_strict target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  # GCC 12's flow-based array-bounds and use-after-free checks misfire on inlined standard containers at -O2
  # (vector inserts of std::array or of empty spans, a count cell freed on one path and read on another). The sanitizer build
  # checks both for real at run time.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overread -Wno-stringop-overflow -Wno-use-after-free)
  endif()
endfunction()

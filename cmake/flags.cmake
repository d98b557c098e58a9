# Flags for every target: exact float rounding, hidden symbols, real unloading, zero warnings.
add_compile_options(
  -Wall -Wextra
  -ffp-contract=off
  -fno-strict-aliasing
  -fvisibility=hidden -fvisibility-inlines-hidden
  $<$<COMPILE_LANGUAGE:CXX>:-fno-gnu-unique>
)
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG")
add_link_options(-Wl,--no-undefined)

# Beyond the undefined-behaviour set: a double converted into an integer out of its range. Floating-point
# division by zero stays out: levels and the recursive Gaussian rely on its infinities and NaNs.
if(TESSEL_SANITIZE)
  set(TESSEL_SANITIZERS address,undefined,float-cast-overflow)
  add_compile_options(-fsanitize=${TESSEL_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${TESSEL_SANITIZERS})
endif()

# The AVX2 roads, each in a file of its own named *avx2.cpp, are the only code built beyond the x86-64
# baseline; the processor is asked at run time before any of it runs. No FMA: -ffp-contract=off holds and
# -mavx2 alone brings no fused instructions.
function(tessel_avx2_sources)
  foreach(source ${ARGN})
    if(source MATCHES "avx2\\.cpp$")
      set_source_files_properties(${source} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} PROPERTIES COMPILE_OPTIONS "-mavx2")
    endif()
  endforeach()
endfunction()

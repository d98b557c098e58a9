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

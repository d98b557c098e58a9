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

if(TESSEL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

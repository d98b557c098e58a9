# Fails when a source under SCAN_ROOT/SCAN_FOLDERS calls the system's rand or srand.
cmake_minimum_required(VERSION 3.20)
set(found "")
foreach(folder ${SCAN_FOLDERS})
  file(GLOB_RECURSE sources "${SCAN_ROOT}/${folder}/*.cpp" "${SCAN_ROOT}/${folder}/*.h" "${SCAN_ROOT}/${folder}/*.inl"
       "${SCAN_ROOT}/${folder}/*.hpp" "${SCAN_ROOT}/${folder}/*.c")
  foreach(source ${sources})
    # crt_rand( and my_rand( have a name character before "rand".
    file(STRINGS "${source}" lines REGEX "(^|[^A-Za-z0-9_])s?rand[ \t]*\\(")
    if(lines)
      # Lines may hold semicolons, which a CMake list would split on.
      string(REPLACE ";" "\n  " lines "${lines}")
      string(APPEND found "${source}:\n  ${lines}\n")
    endif()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "calls of the system rand/srand (use crt_rand/crt_srand):\n${found}")
endif()
message(STATUS "no calls of the system rand/srand")

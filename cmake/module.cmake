# The module: its routines as one object library (unit-tested without the registry),
# and the shared library the framework loads, which adds the frame and the registry.
# Every family folder under src/ and every library folder; the frame's hook and registry only in the module.
file(GLOB_RECURSE TESSEL_CORE_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/src/*.cpp
  ${CMAKE_SOURCE_DIR}/libraries/*.cpp
  ${CMAKE_SOURCE_DIR}/trellis/*.cpp)
set(TESSEL_FRAME_SOURCES
  ${CMAKE_SOURCE_DIR}/src/frame/modulehook.cpp
  ${CMAKE_SOURCE_DIR}/src/frame/registry.cpp)
list(REMOVE_ITEM TESSEL_CORE_SOURCES ${TESSEL_FRAME_SOURCES})
tessel_avx2_sources(${TESSEL_CORE_SOURCES})

add_library(tessel_core OBJECT ${TESSEL_CORE_SOURCES})
target_include_directories(tessel_core PUBLIC
  ${CMAKE_SOURCE_DIR}/inc
  ${CMAKE_SOURCE_DIR}/src
  ${CMAKE_SOURCE_DIR}/libraries
  ${CMAKE_SOURCE_DIR}/trellis
  ${CMAKE_SOURCE_DIR})
target_link_libraries(tessel_core PUBLIC loamobj gesso_headers ipp crt lml)

add_library(tessel SHARED $<TARGET_OBJECTS:tessel_core> ${TESSEL_FRAME_SOURCES})
target_link_libraries(tessel PRIVATE tessel_core)
target_link_options(tessel PRIVATE -Wl,--exclude-libs,ALL)
# The module exports its marker and its entry, nothing else.
target_link_options(tessel PRIVATE -Wl,--version-script=${CMAKE_SOURCE_DIR}/cmake/tessel.map)
set_target_properties(tessel PROPERTIES LINK_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/tessel.map)

# The build identity: a hash of the sources that decide how a run plays (the engine layer, the game's
# classes and the scene content), so two builds from the same sources, native or web, share it, and
# a change to any of them makes a new one. Runs name the build that played them; the server replays
# only runs of its own build.
#
# Included: lanerun_build_id(TARGET) adds the generated header to TARGET's sources.
# Run as a script (cmake -DOUT=... -DROOT=... -P BuildId.cmake): writes the header.

function(lanerun_build_id_sources out root)
  file(GLOB_RECURSE sources LIST_DIRECTORIES false RELATIVE "${root}"
       "${root}/src/run/*.cpp" "${root}/src/run/*.h" "${root}/src/world/*.cpp" "${root}/src/world/*.h"
       "${root}/src/pickups/*.cpp" "${root}/src/pickups/*.h" "${root}/src/flow/*.cpp" "${root}/src/flow/*.h"
       "${root}/src/meta/*.cpp" "${root}/src/meta/*.h" "${root}/src/content/*.cpp" "${root}/src/content/*.h")
  # The engine layer's rooms; not the backends (sdl/, desktop/, web/), which draw and play the run.
  foreach(room core runtime physics sound store services engine)
    file(GLOB platform LIST_DIRECTORIES false RELATIVE "${root}" "${root}/src/platform/${room}/*.cpp"
         "${root}/src/platform/${room}/*.h")
    list(APPEND sources ${platform})
  endforeach()
  list(SORT sources)
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  lanerun_build_id_sources(sources "${ROOT}")
  set(all "")
  foreach(f IN LISTS sources)
    file(SHA256 "${ROOT}/${f}" h)
    string(APPEND all "${f} ${h}\n")
  endforeach()
  string(SHA256 id "${all}")
  string(SUBSTRING "${id}" 0 16 id)
  set(text "// Made by cmake/BuildId.cmake from the sources that decide how a run plays.\n#define LANERUN_BUILD_ID \"lanerun-${id}\"\n")
  file(WRITE "${OUT}" "${text}")
  return()
endif()

function(lanerun_build_id target)
  lanerun_build_id_sources(sources "${CMAKE_CURRENT_SOURCE_DIR}")
  list(TRANSFORM sources PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/")
  # One header a target: two targets of one build (the page and node's sim) must not share an output.
  set(out "${CMAKE_CURRENT_BINARY_DIR}/generated/${target}/BuildIdValue.h")
  add_custom_command(OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} -DROOT=${CMAKE_CURRENT_SOURCE_DIR} -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/BuildId.cmake
    DEPENDS ${sources} ${CMAKE_CURRENT_SOURCE_DIR}/cmake/BuildId.cmake
    COMMENT "Build identity" VERBATIM)
  target_sources(${target} PRIVATE "${out}")
  target_include_directories(${target} PRIVATE "${CMAKE_CURRENT_BINARY_DIR}/generated/${target}")
endfunction()

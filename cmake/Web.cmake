# The web build: the same game sources compiled by emscripten into lanerun.wasm, with the engine
# layer's web backend in place of what the browser lacks. Included by CMakeLists.txt under
# emscripten's toolchain; scripts/build-web configures it with the libraries of scripts/web-deps.
set(LANERUN_WEB_DEPS "" CACHE PATH "Prefix of the web libraries (printed by scripts/web-deps)")
if(NOT EXISTS "${LANERUN_WEB_DEPS}/.complete")
  message(FATAL_ERROR "LANERUN_WEB_DEPS must be the prefix that scripts/web-deps prints")
endif()
set(DEPS "${LANERUN_WEB_DEPS}")
set(CMAKE_CXX_FLAGS_RELEASE "")  # the optimisation levels are chosen below
set(WEB_COMPAT "${CMAKE_CURRENT_SOURCE_DIR}/src/platform/web/compat")

# One configuration, -O2: the game's code runs every frame, and the content made in code (icons,
# sounds, meshes) is built while the player waits for the menu. The libraries of scripts/web-deps are
# built for size, but for the physics.
# clang 14 takes C++20 coroutines only through <experimental/coroutine> (see compat/include), and says so.
add_compile_options(-O2 -fwasm-exceptions -include ${WEB_COMPAT}/WebCompat.h -Wno-deprecated-experimental-coroutine)
include_directories(BEFORE SYSTEM ${WEB_COMPAT}/include)
include_directories(SYSTEM ${DEPS}/include ${DEPS}/include/bullet)
add_compile_definitions(FMT_HEADER_ONLY NDEBUG)

# The engine layer's rooms in one library, with the backend both builds share (sdl/) and the web's own
# (web/, whose WebHttp.cpp stands in for the desktop's Http.cpp); the desktop's backend stays out.
set(PLATFORM_ROOMS core runtime physics sound store services engine sdl web)
set(PLATFORM_SOURCES "")
foreach(room ${PLATFORM_ROOMS})
  file(GLOB room_sources CONFIGURE_DEPENDS src/platform/${room}/*.cpp)
  list(APPEND PLATFORM_SOURCES ${room_sources})
endforeach()
list(REMOVE_ITEM PLATFORM_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/src/platform/services/Http.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/platform/sound/SdlMixdown.cpp)
add_library(lanerun_platform STATIC ${PLATFORM_SOURCES})
target_include_directories(lanerun_platform PUBLIC src)

file(GLOB GAME_SOURCES CONFIGURE_DEPENDS
  src/run/*.cpp src/world/*.cpp src/pickups/*.cpp src/flow/*.cpp src/meta/*.cpp)
add_library(lanerun_game STATIC ${GAME_SOURCES})
target_link_libraries(lanerun_game PUBLIC lanerun_platform)

file(GLOB CONTENT_SOURCES CONFIGURE_DEPENDS src/content/*.cpp)
add_library(lanerun_content STATIC ${CONTENT_SOURCES})
target_link_libraries(lanerun_content PUBLIC lanerun_game)

add_executable(lanerun src/web/WebMain.cpp src/app/AppSupport.cpp src/app/RunSession.cpp src/app/RunRecord.cpp
  src/app/PointerScript.cpp src/app/BuildId.cpp)
include(cmake/BuildId.cmake)
lanerun_build_id(lanerun)
target_link_libraries(lanerun PRIVATE lanerun_content
  ${DEPS}/lib/libSDL2_ttf.a ${DEPS}/lib/libfreetype.a ${DEPS}/lib/libSDL2.a
  ${DEPS}/lib/libBulletCollision.a ${DEPS}/lib/libLinearMath.a ${DEPS}/lib/libsqlite3.a ${DEPS}/lib/libnettle.a)

# What the page loads beside the code: the settings and the fonts, cut to the glyphs the game draws.
set(WEB_OUT ${CMAKE_CURRENT_BINARY_DIR}/page)      # the site
set(WEB_LINKED ${CMAKE_CURRENT_BINARY_DIR}/linked)  # what emscripten links, before web/make-page
set(FONT_DIR ${CMAKE_CURRENT_BINARY_DIR}/fonts)
set(FONTS DejaVuSans.ttf DejaVuSans-Bold.ttf)
set(FONT_FILES "")
foreach(f ${FONTS})
  list(APPEND FONT_FILES ${FONT_DIR}/${f})
endforeach()
add_custom_command(OUTPUT ${FONT_FILES}
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/web/subset-fonts ${FONT_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/src
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/subset-fonts ${GAME_SOURCES} ${CONTENT_SOURCES}
  COMMENT "Fonts cut to the game's glyphs")
add_custom_target(lanerun_fonts DEPENDS ${FONT_FILES})
add_dependencies(lanerun lanerun_fonts)

set(WEB_LINK_FLAGS
  -O2 -fwasm-exceptions
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sFETCH=1
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sTOTAL_STACK=1MB
  # SDL's audio calls two library functions that only emscripten's own SDL2 port would pull in.
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_CURRENT_SOURCE_DIR}/web/library-funcs.json
  "-sEXPORTED_FUNCTIONS=[\"_main\",\"_malloc\",\"_free\",\"_lanerun_state\",\"_lanerun_button_centre\",\"_lanerun_set_save_problem\",\"_lanerun_take_over\",\"_lanerun_back_key\",\"_lanerun_play_again\"]"
  "-sEXPORTED_RUNTIME_METHODS=[\"UTF8ToString\",\"stringToNewUTF8\",\"addRunDependency\",\"removeRunDependency\"]"
  -sENVIRONMENT=web -sMINIFY_HTML=0
  "SHELL:--pre-js ${CMAKE_CURRENT_SOURCE_DIR}/web/saves.js"
  "SHELL:--pre-js ${CMAKE_CURRENT_SOURCE_DIR}/web/input.js"
  "SHELL:--preload-file ${CMAKE_CURRENT_SOURCE_DIR}/config/settings.json@/settings.json"
  "SHELL:--preload-file ${FONT_DIR}/DejaVuSans.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
  "SHELL:--preload-file ${FONT_DIR}/DejaVuSans-Bold.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")
target_link_options(lanerun PRIVATE ${WEB_LINK_FLAGS})
set_target_properties(lanerun PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${WEB_LINKED}
  LINK_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/web/saves.js;${CMAKE_CURRENT_SOURCE_DIR}/config/settings.json;${FONT_FILES}")
set_property(TARGET lanerun APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/input.js)

# The site: the linked files under names that carry their hash, the page's own files, the icons
# drawn from the SVG, and a brotli and a gzip copy of each file that compresses (web/make-page).
set(PAGE_SOURCES index.html manifest.webmanifest service-worker.js icon.svg make-page)
list(TRANSFORM PAGE_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/web/)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/page.stamp
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/web/make-page ${WEB_LINKED} ${CMAKE_CURRENT_SOURCE_DIR}/web ${WEB_OUT}
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_CURRENT_BINARY_DIR}/page.stamp
  DEPENDS lanerun ${WEB_LINKED}/lanerun.js ${PAGE_SOURCES}
  COMMENT "The page's site: hashed names, icons, compressed copies")
add_custom_target(lanerun_page ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/page.stamp)

# The unit tests that run under node: the store and its texts, where the web build has its own code, and
# the numbers a run is made of, which must be the same bits as the desktop's.
add_executable(lanerun_node_tests tests/platform/store/PortableTextTest.cpp tests/meta/ProtectedPrefsTest.cpp
  tests/platform/core/DeterminismTest.cpp src/app/AppSupport.cpp)
target_include_directories(lanerun_node_tests PRIVATE tests)
target_compile_definitions(lanerun_node_tests PRIVATE LANERUN_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
target_link_libraries(lanerun_node_tests PRIVATE lanerun_game ${DEPS}/lib/libgtest_main.a ${DEPS}/lib/libgtest.a
  ${DEPS}/lib/libsqlite3.a ${DEPS}/lib/libnettle.a)
target_link_options(lanerun_node_tests PRIVATE -O2 -fwasm-exceptions -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1
  -sEXIT_RUNTIME=1 -sNODERAWFS=1)  # the files of the machine, as the desktop tests have them

# The command line under node (lanerun_node.js): `sim` and `prefs` from the same code as the page, so
# runs simulated in WebAssembly can be replayed by the desktop build (tests/determinism). The app's
# sources but the two that open a window.
file(GLOB NODE_APP_SOURCES CONFIGURE_DEPENDS src/app/*.cpp)
list(REMOVE_ITEM NODE_APP_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/src/app/PlayCommand.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/app/ShotCommand.cpp)
add_executable(lanerun_node ${NODE_APP_SOURCES} src/platform/sound/SdlMixdown.cpp src/web/NodeCommands.cpp)
include(cmake/BuildId.cmake)
lanerun_build_id(lanerun_node)
target_link_libraries(lanerun_node PRIVATE lanerun_content
  ${DEPS}/lib/libSDL2_ttf.a ${DEPS}/lib/libfreetype.a ${DEPS}/lib/libSDL2.a
  ${DEPS}/lib/libBulletCollision.a ${DEPS}/lib/libLinearMath.a ${DEPS}/lib/libsqlite3.a ${DEPS}/lib/libnettle.a)
target_link_options(lanerun_node PRIVATE -O2 -fwasm-exceptions -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=64MB -sTOTAL_STACK=1MB -sEXIT_RUNTIME=1 -sNODERAWFS=1 -sFETCH=1)  # fetch links, no run asks

# The browser build's libraries, under the names the desktop build finds them by. SDL2, SDL2_mixer,
# Bullet and Dear ImGui are built from their Debian source packages into MW_WEB_DEPS by tools/web.sh;
# the header-only ones are the desktop's own Debian headers, each reached through a folder of its own
# so that the rest of /usr/include never meets emscripten's C library. GL is the browser's WebGL 2
# through emscripten's GLES 3 headers, so epoxy has no part here.
if(NOT MW_WEB_DEPS OR NOT EXISTS "${MW_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "MW_WEB_DEPS (${MW_WEB_DEPS}) holds no web libraries: run tools/web.sh")
endif()

set(MW_WEB_HEADERS "${CMAKE_BINARY_DIR}/web-headers")
file(MAKE_DIRECTORY "${MW_WEB_HEADERS}")
foreach(dir nlohmann glm CLI spdlog fmt stb)
  if(NOT EXISTS "/usr/include/${dir}")
    message(FATAL_ERROR "/usr/include/${dir} is missing: run tools/install-deps.sh --web")
  endif()
  file(CREATE_LINK "/usr/include/${dir}" "${MW_WEB_HEADERS}/${dir}" SYMBOLIC)
endforeach()

function(mw_web_target name)
  cmake_parse_arguments(arg "" "" "INCLUDES;LIBS;DEFINES;OPTIONS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${arg_INCLUDES}"
    INTERFACE_LINK_LIBRARIES "${arg_LIBS}"
    INTERFACE_COMPILE_DEFINITIONS "${arg_DEFINES}"
    INTERFACE_COMPILE_OPTIONS "${arg_OPTIONS}")
endfunction()

mw_web_target(Threads::Threads)
mw_web_target(nlohmann_json::nlohmann_json INCLUDES "${MW_WEB_HEADERS}")
mw_web_target(glm::glm INCLUDES "${MW_WEB_HEADERS}")
mw_web_target(CLI11::CLI11 INCLUDES "${MW_WEB_HEADERS}")
# Debian's spdlog is configured for the external fmt; both are used as headers only.
mw_web_target(spdlog::spdlog INCLUDES "${MW_WEB_HEADERS}" DEFINES SPDLOG_HEADER_ONLY FMT_HEADER_ONLY)
mw_web_target(PkgConfig::STB INCLUDES "${MW_WEB_HEADERS}")
mw_web_target(PkgConfig::EPOXY)
mw_web_target(SDL2::SDL2 INCLUDES "${MW_WEB_DEPS}/include;${MW_WEB_DEPS}/include/SDL2"
  LIBS "${MW_WEB_DEPS}/lib/libSDL2.a")
mw_web_target(PkgConfig::SDL2_MIXER INCLUDES "${MW_WEB_DEPS}/include/SDL2"
  LIBS "${MW_WEB_DEPS}/lib/libSDL2_mixer.a;SDL2::SDL2")
mw_web_target(PkgConfig::BULLET INCLUDES "${MW_WEB_DEPS}/include/bullet"
  LIBS "${MW_WEB_DEPS}/lib/libBulletDynamics.a;${MW_WEB_DEPS}/lib/libBulletCollision.a;${MW_WEB_DEPS}/lib/libLinearMath.a")
mw_web_target(PkgConfig::IMGUI INCLUDES "${MW_WEB_DEPS}/include/imgui" LIBS "${MW_WEB_DEPS}/lib/libimgui.a")

# The toolchain's C++ library lacks a few C++20 names the code uses; src/platform/web/compat supplies them.
add_compile_options(-isystem "${CMAKE_SOURCE_DIR}/src/platform/web/compat" -Wno-deprecated-experimental-coroutine)
# Routines hand over to each other by tail call (C++20 symmetric transfer); every current browser has
# WebAssembly tail calls.
add_compile_options(-mtail-call)
add_link_options(-mtail-call)

# Exceptions are the browser's own (wasm exception handling), on every unit and at the link.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)

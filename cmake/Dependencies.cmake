# Every outside library the game and its tests link, found once here.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(box2d REQUIRED)
find_package(pugixml REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(ZLIB REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)

# A pkg-config module the build cannot go without; when it is missing (or
# older than asked), what it is for and which Debian package holds it.
macro(zandrel_require_module prefix module package why)
  pkg_check_modules(${prefix} IMPORTED_TARGET ${module})
  if(NOT ${prefix}_FOUND)
    message(FATAL_ERROR "pkg-config finds no ${module} (Debian package ${package}): ${why}")
  endif()
endmacro()

# EGL and GLES have no CMake targets in 3.25.
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(GLESV2 REQUIRED IMPORTED_TARGET glesv2)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
zandrel_require_module(SDL2 "sdl2>=2.0.22" libsdl2-dev
  "the window names the drivers SDL may try in SDL_HINT_VIDEODRIVER, a hint only since SDL 2.0.22")
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
# The start's display check loads libxcb and libwayland-client when it runs,
# as SDL does, so only their headers are built against.
zandrel_require_module(XCB xcb libxcb1-dev "the start's check of the X display that DISPLAY names")
zandrel_require_module(WAYLAND_CLIENT wayland-client libwayland-dev
  "the start's check of the Wayland display that WAYLAND_DISPLAY names")
add_library(zandrel_display_headers INTERFACE)
target_include_directories(zandrel_display_headers INTERFACE ${XCB_INCLUDE_DIRS} ${WAYLAND_CLIENT_INCLUDE_DIRS})

# Short names for the libraries, used in DEPENDS lists.
add_library(dep::egl ALIAS PkgConfig::EGL)
add_library(dep::gles2 ALIAS PkgConfig::GLESV2)
add_library(dep::minizip ALIAS PkgConfig::MINIZIP)
add_library(dep::openal ALIAS PkgConfig::OPENAL)
add_library(dep::sndfile ALIAS PkgConfig::SNDFILE)
add_library(dep::sdl2 ALIAS PkgConfig::SDL2)
add_library(dep::curl ALIAS PkgConfig::CURL)
add_library(dep::stb ALIAS PkgConfig::STB)
add_library(dep::display_headers ALIAS zandrel_display_headers)

# Every outside library the game and its tests link, found once here.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(box2d REQUIRED)
find_package(pugixml REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(ZLIB REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)

# EGL and GLES have no CMake targets in 3.25.
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(GLESV2 REQUIRED IMPORTED_TARGET glesv2)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)

# Short names for the libraries, used in DEPENDS lists.
add_library(dep::egl ALIAS PkgConfig::EGL)
add_library(dep::gles2 ALIAS PkgConfig::GLESV2)
add_library(dep::minizip ALIAS PkgConfig::MINIZIP)
add_library(dep::openal ALIAS PkgConfig::OPENAL)
add_library(dep::sndfile ALIAS PkgConfig::SNDFILE)
add_library(dep::sdl2 ALIAS PkgConfig::SDL2)
add_library(dep::curl ALIAS PkgConfig::CURL)
add_library(dep::stb ALIAS PkgConfig::STB)

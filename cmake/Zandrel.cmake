# zandrel_library(<name> [DEPENDS <targets>...])
#   One static library from every .cpp file of the calling folder. Headers are
#   included from the project root ("xt/base/Log.h", "sys/Alert.h") or from
#   Classes/ ("state/GameData.h", "world/BikeRig.h").
function(zandrel_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;FAMILIES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  # Families are subfolders whose sources belong to this library (the ui's
  # screen families, the platform's online services).
  foreach(family IN LISTS ARG_FAMILIES)
    file(GLOB family_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${family}/*.cpp)
    list(APPEND sources ${family_sources})
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/Classes)
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} Threads::Threads)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/Classes)
    target_link_libraries(${name} INTERFACE ${ARG_DEPENDS} Threads::Threads)
  endif()
endfunction()

# Environment every test runs in: software GL limited to ES 2.0, silent OpenAL,
# no window system, sanitizer settings that ignore the drivers' own leaks, and
# no Python bytecode written into the tree by the level service's runs.
set(ZANDREL_TEST_ENV
  "PYTHONDONTWRITEBYTECODE=1"
  "MESA_GLES_VERSION_OVERRIDE=2.0"
  "EGL_PLATFORM=surfaceless"
  "ALSOFT_DRIVERS=null"
  "SDL_VIDEODRIVER=offscreen"
  "SDL_AUDIODRIVER=dummy"
  "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/lsan.supp:print_suppressions=0"
  # The sanitizer's own tracking of dynamically loaded TLS misreads a block of
  # the GL driver's after a run that loads it late, and its leak check at exit
  # then crashes; the static TLS and the stacks are still scanned.
  "ASAN_OPTIONS=intercept_tls_get_addr=0"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")

# zandrel_test(<name> LABEL <label> [SOURCES <files>...] [DEPENDS <targets>...])
#   A GoogleTest executable whose cases CTest discovers at test time. Without
#   SOURCES it takes every .cpp file of the calling folder (none: no target).
function(zandrel_test name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;DEPENDS" ${ARGN})
  if(NOT ARG_LABEL)
    message(FATAL_ERROR "zandrel_test(${name}) needs a LABEL")
  endif()
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(NOT ARG_SOURCES)
      return() # a test folder that has no tests yet
    endif()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} test_support GTest::gtest GTest::gmock GTest::gtest_main)
  # Tests run through env(1) with the variables above, so a discovered test
  # sees them however CTest is started.
  # Every test may read the generated bundle, so it is brought up to date first.
  if(TARGET bundle)
    add_dependencies(${name} bundle)
  endif()
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "/usr/bin/env;${ZANDREL_TEST_ENV}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${ARG_LABEL} TIMEOUT 300)
endfunction()

# zandrel_bench(<name> SOURCES <files>... [DEPENDS <targets>...])
#   A Google Benchmark executable; built with everything, never run by the tests.
function(zandrel_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

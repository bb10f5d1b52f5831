# Decides TOVREL_BUILD_TESTS. Left unset, the tests are built on Linux when Tovrel is the top-level
# project and their libraries are installed; when one is missing, one line says so and names the Debian
# packages, and the program is built without them. Set explicitly (-DTOVREL_BUILD_TESTS=ON), a missing
# library is an error. The choice is made afresh on every configure until it is set explicitly.

if(DEFINED CACHE{TOVREL_BUILD_TESTS})
  option(TOVREL_BUILD_TESTS "Build the tests (unset: when top-level and GoogleTest and GLM are found)")
  set(tovrel_tests_asked_for ${TOVREL_BUILD_TESTS})
elseif(PROJECT_IS_TOP_LEVEL AND NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  message(STATUS "Tests are off: they need X11, Xvfb and GNU ld's --wrap, which ${CMAKE_SYSTEM_NAME} lacks.")
  set(TOVREL_BUILD_TESTS OFF)
  set(tovrel_tests_asked_for OFF)
else()
  set(TOVREL_BUILD_TESTS ${PROJECT_IS_TOP_LEVEL})
  set(tovrel_tests_asked_for OFF)
endif()

if(TOVREL_BUILD_TESTS)
  # Each row: the package name find_package takes, its common name, the Debian packages that have it.
  set(tovrel_test_libraries
    "GTest|GoogleTest|googletest libgtest-dev libgmock-dev"
    "glm|GLM|libglm-dev")
  list(APPEND tovrel_test_libraries "X11|Xlib|libx11-dev")

  set(tovrel_missing_names)
  set(tovrel_missing_packages)
  foreach(row IN LISTS tovrel_test_libraries)
    string(REPLACE "|" ";" fields "${row}")
    list(GET fields 0 find_name)
    list(GET fields 1 common_name)
    list(GET fields 2 debian_packages)
    find_package(${find_name} QUIET)
    if(NOT ${find_name}_FOUND)
      list(APPEND tovrel_missing_names ${common_name})
      string(APPEND tovrel_missing_packages " ${debian_packages}")
    endif()
  endforeach()

  if(tovrel_missing_names)
    list(JOIN tovrel_missing_names " and " missing)
    string(STRIP "${tovrel_missing_packages}" tovrel_missing_packages)
    if(tovrel_tests_asked_for)
      message(FATAL_ERROR "TOVREL_BUILD_TESTS is ON but ${missing} not found: install it with "
                          "'apt-get install ${tovrel_missing_packages}', or configure with -DTOVREL_BUILD_TESTS=OFF.")
    endif()
    message(STATUS "Tests are off: ${missing} not found; 'apt-get install ${tovrel_missing_packages}' turns them on.")
    set(TOVREL_BUILD_TESTS OFF)
  endif()
endif()

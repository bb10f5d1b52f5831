# Tests of the manual pages, included from tests/CMakeLists.txt: each formats without a warning and
# agrees with its program (tovrel's usage line, every option tovrel-snap --help lists).
add_test(NAME ManPage.Tovrel
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/check-page ${PROJECT_BINARY_DIR}/man/tovrel.1
                 --usage $<TARGET_FILE:tovrel>)
if(TARGET tovrel-snap)
  add_test(NAME ManPage.TovrelSnap
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/check-page ${PROJECT_BINARY_DIR}/man/tovrel-snap.1
                   --help $<TARGET_FILE:tovrel-snap>)
  set_tests_properties(ManPage.TovrelSnap PROPERTIES LABELS cli)
endif()
if(TARGET tovrel-grade)
  add_test(NAME ManPage.TovrelGrade
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/check-page ${PROJECT_BINARY_DIR}/man/tovrel-grade.1
                   --help $<TARGET_FILE:tovrel-grade>)
  set_tests_properties(ManPage.TovrelGrade PROPERTIES LABELS cli)
endif()
set_tests_properties(ManPage.Tovrel PROPERTIES LABELS cli)

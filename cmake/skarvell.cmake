# skarvell_test(NAME SOURCES... LIBS ...): one GoogleTest binary per module, each case a CTest test.
function(skarvell_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  # Fixtures are found from wherever a test binary is started: CTest names the tree, and a binary
  # started by hand falls back to the tree it was built from.
  target_compile_definitions(${name} PRIVATE SK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "SKARVELL_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# drivora_module_tests(MODULE [LIBS ...]): one test executable per module folder of tests/,
# built from every .cpp in it, each test labelled with the module so `ctest -L MODULE` runs one module.
function(drivora_module_tests module)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _sources)
    return()
  endif()
  add_executable(test_${module} ${_sources})
  target_link_libraries(test_${module} PRIVATE ${ARG_LIBS} drivora_testing GTest::gmock GTest::gtest_main drivora_options)
  gtest_discover_tests(test_${module}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    PROPERTIES LABELS ${module} ENVIRONMENT "DRIVORA_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

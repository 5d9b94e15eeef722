# Helpers shared by every folder of the engine.

# One engine module: an OBJECT library, so that the static registrars of its
# cog and component types are always linked into the program.
function(qv_module name)
  add_library(${name} OBJECT ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC qv_warnings)
  set_property(GLOBAL APPEND PROPERTY QV_ENGINE_MODULES ${name})
endfunction()

# Links the whole engine (every module and the platform layer) into a target:
# the game program, the test executables and the test hosts.
function(qv_link_engine target)
  get_property(mods GLOBAL PROPERTY QV_ENGINE_MODULES)
  target_link_libraries(${target} PRIVATE ${mods})
endfunction()

# The runner of every test that starts the engine: a network namespace of
# its own (scripts/in-private-network, so that no other test's machines and
# broadcasts reach it), then a display of its own (scripts/with-xvfb).
set(QV_TEST_RUNNER ${PROJECT_SOURCE_DIR}/scripts/in-private-network ${PROJECT_SOURCE_DIR}/scripts/with-xvfb)

# A GoogleTest executable under CTest; LABELS names its subsystem. Its
# tests get one label, "unit-<subsystem>": ctest -L takes a regular
# expression, so both -L unit and -L <subsystem> select them. (A list of
# labels does not survive the way gtest_discover_tests passes properties.)
# XVFB: the whole executable runs as one test under QV_TEST_RUNNER (one
# display and one network for all its cases), with ENVIRONMENT set for it.
function(qv_gtest name)
  cmake_parse_arguments(T "XVFB" "" "SOURCES;LABELS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock qv_warnings Threads::Threads)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  qv_link_engine(${name})
  if(T_XVFB)
    add_test(NAME ${name}
      COMMAND ${QV_TEST_RUNNER} $<TARGET_FILE:${name}>
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${name} PROPERTIES LABELS "unit-${T_LABELS}"
      ENVIRONMENT "${T_ENVIRONMENT}")
  else()
    gtest_discover_tests(${name}
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      PROPERTIES LABELS "unit-${T_LABELS}"
      DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

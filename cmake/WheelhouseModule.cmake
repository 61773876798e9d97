# One static library per source folder: every .cpp in the folder belongs to it, so adding a
# file needs no CMake edit. Includes are rooted at the repository ("engine/core/Scene.h").
function(wheelhouse_module target folder)
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/*.cpp")
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${target} PUBLIC ${ARGN})
  else()
    # A module whose sources have not arrived yet is header-only for now.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${target} INTERFACE ${ARGN})
  endif()
endfunction()

# One test program per module, mirroring the sources: tests/<folder>/*Test.cpp.
function(wheelhouse_tests target folder)
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp")
  if(NOT sources)
    return()
  endif()
  # Our own main: every test process keeps its preferences in a scratch folder of its own.
  add_executable(${target} ${sources} "${CMAKE_SOURCE_DIR}/tests/fixtures/main/TestMain.cpp")
  target_link_libraries(${target} PRIVATE ${ARGN} wheelhouse_test_support GTest::gtest GTest::gmock)
  # Scratch files (testing::TempDir()) in the build folder: two builds testing at once on one
  # machine must not write each other's files.
  set(scratch "${CMAKE_BINARY_DIR}/test-scratch/")
  file(MAKE_DIRECTORY "${scratch}")
  gtest_discover_tests(${target} WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}" DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "WHEELHOUSE_SOURCE_DIR=${CMAKE_SOURCE_DIR}" ENVIRONMENT_MODIFICATION "TEST_TMPDIR=set:${scratch}")
endfunction()

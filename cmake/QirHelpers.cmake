# qir_domain_library(<name> [DEPS ...]): static library of every .cpp in the
# current folder (not tests/, ui/), plain C++.
function(qir_domain_library name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${A_DEPS})
endfunction()

# qir_ui_library(<name> [DEPS ...]): Qt library of every .cpp in ./ui.
function(qir_ui_library name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  if(NOT QIR_WITH_UI)
    return()
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.h ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.ui)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${A_DEPS} Qt6::Widgets Qt6::Network Qt6::PrintSupport)
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTOUIC ON)
endfunction()

# qir_tests(<name> [DEPS ...]): one GoogleTest binary from tests/*_test.cpp
# (domain tests, headless).
function(qir_tests name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QIR_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

# qir_ui_tests(<name> [DEPS ...]): GoogleTest binary from tests/ui/*_test.cpp with
# a main that only makes a QApplication when tests run (listing needs no display).
function(qir_ui_tests name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  if(NOT QIR_WITH_UI)
    return()
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/ui/*_test.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs} ${CMAKE_SOURCE_DIR}/foundation/ui/tests_main/QtTestMain.cpp)
  target_link_libraries(${name} PRIVATE ${A_DEPS} Qt6::Widgets Qt6::Test GTest::gtest GTest::gmock Threads::Threads)
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QIR_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

# qir_program(<name> SOURCES ... DEPS ...): one deliverable executable.
function(qir_program name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT QIR_WITH_UI)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTOUIC ON)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endfunction()

# qir_benchmark(<name> SOURCES ... DEPS ...): a Google Benchmark binary (bench/);
# built with the normal build, run by hand: build/bench/<name>.
function(qir_benchmark name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  if(QIR_SANITIZE OR QIR_FUZZ OR NOT TARGET benchmark::benchmark)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# qir_fuzz_target(<name> SOURCES ... DEPS ...): a libFuzzer target, only in the
# -DQIR_FUZZ=ON configuration (clang). scripts/fuzz runs every target listed.
function(qir_fuzz_target name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT QIR_FUZZ)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY QIR_FUZZ_TARGETS ${name})
endfunction()

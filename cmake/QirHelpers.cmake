# ---- build cost of the test and window targets ----
# The test binaries and the window libraries each parse the same standard,
# GoogleTest and Qt headers in every file: three precompiled headers, each
# made once by a small host target and reused by every target of its kind
# (the flags of host and users match, as a reused header needs).
# Test code is compiled with -Og -g1 in the default configuration: the code
# under test keeps its own optimisation in its libraries, the tests build in
# half the time and still show file and line in a backtrace.
set(QIR_PCH_STD <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstring> <filesystem> <fstream>
    <functional> <map> <memory> <mutex> <optional> <set> <sstream> <string> <thread> <utility> <vector>)
set(QIR_PCH_GTEST <gtest/gtest.h> <gmock/gmock.h>)
set(QIR_PCH_QT <QApplication> <QWidget> <QDialog> <QPushButton> <QLineEdit> <QComboBox> <QCheckBox> <QLabel>
    <QMessageBox> <QTreeWidget> <QPlainTextEdit> <QTabWidget> <QTimer> <QRadioButton> <QListWidget> <QGroupBox>
    <QFileDialog> <QAction> <QMenu> <QTableWidget> <QStackedWidget> <QProgressBar> <QBoxLayout> <QGridLayout>
    <QString> <QFile> <QDir>)
set(QIR_TEST_OPTIONS $<$<CONFIG:RelWithDebInfo>:-Og$<SEMICOLON>-g1>)

# ccache caches files built with a precompiled header only when told to
# overlook its defines, time macros and fresh modification time.
function(qir_pch_launcher target)
  if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
    set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER
      "${CMAKE_COMMAND};-E;env;CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime;${CMAKE_CXX_COMPILER_LAUNCHER}")
  endif()
endfunction()

# qir_pch(<target> <host>): <target> reuses the precompiled header of <host>,
# one of the hosts below (made on first use).
function(qir_pch target host)
  if(NOT TARGET ${host})
    add_library(${host} OBJECT ${CMAKE_SOURCE_DIR}/cmake/PchHost.cpp)
    # A host defines only what every user defines: a define of the host that
    # a user lacks, or defines otherwise, makes the header unusable there
    # (so no foundation, no Qt6::Test with its per-folder QT_TESTCASE_BUILDDIR,
    # and of Qt only the widgets every window links).
    if(host STREQUAL "qir_pch_tests")
      target_link_libraries(${host} PRIVATE GTest::gtest GTest::gmock Threads::Threads)
      target_compile_options(${host} PRIVATE ${QIR_TEST_OPTIONS})
      target_precompile_headers(${host} PRIVATE ${QIR_PCH_STD} ${QIR_PCH_GTEST})
    elseif(host STREQUAL "qir_pch_ui_tests")
      target_link_libraries(${host} PRIVATE Qt6::Widgets GTest::gtest GTest::gmock Threads::Threads)
      target_compile_options(${host} PRIVATE ${QIR_TEST_OPTIONS})
      target_precompile_headers(${host} PRIVATE ${QIR_PCH_STD} ${QIR_PCH_QT} ${QIR_PCH_GTEST})
    else()
      target_link_libraries(${host} PRIVATE Qt6::Widgets)
      target_precompile_headers(${host} PRIVATE ${QIR_PCH_STD} ${QIR_PCH_QT})
    endif()
    qir_pch_launcher(${host})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${host})
  qir_pch_launcher(${target})
endfunction()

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
  qir_pch(${name} qir_pch_ui)
endfunction()

# qir_tests(<name> [DEPS ...]): one GoogleTest binary from tests/*_test.cpp
# (domain tests, headless), with a main that takes the environment's C locale.
function(qir_tests name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs} ${CMAKE_SOURCE_DIR}/foundation/tests_main/TestMain.cpp)
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock Threads::Threads)
  target_compile_options(${name} PRIVATE ${QIR_TEST_OPTIONS})
  qir_pch(${name} qir_pch_tests)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QIR_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

# qir_ui_tests(<name> [SUITE_TEXTS] [DEPS ...]): GoogleTest binary from
# tests/ui/*_test.cpp with a main that only makes a QApplication when tests run
# (listing needs no display). SUITE_TEXTS: its tests check the windows against
# the rows of every language table (shown::SuiteGermanRows), which the build
# dumps first.
function(qir_ui_tests name)
  cmake_parse_arguments(A "SUITE_TEXTS" "" "DEPS" ${ARGN})
  if(NOT QIR_WITH_UI)
    return()
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/ui/*_test.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs} ${CMAKE_SOURCE_DIR}/foundation/ui/tests_main/QtTestMain.cpp)
  target_link_libraries(${name} PRIVATE ${A_DEPS} foundation_ui Qt6::Widgets Qt6::Test GTest::gtest GTest::gmock Threads::Threads)
  if(A_SUITE_TEXTS)
    target_compile_definitions(${name} PRIVATE QIR_SUITE_TEXTS_DIR="${QIR_SUITE_TEXTS_DIR}")
    add_dependencies(${name} suite_texts_files)
  endif()
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_compile_options(${name} PRIVATE ${QIR_TEST_OPTIONS})
  qir_pch(${name} qir_pch_ui_tests)
  # Labelled "ui": CI runs the window tests once more under a French locale.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QIR_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR}" LABELS ui)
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

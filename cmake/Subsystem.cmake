# equip_subsystem(<name> [DEPS <targets>...])
# One static library per source folder, built from every .cpp/.h in it (and its subfolders) except the
# data subfolders rows/, repo/ and rules/, which equip_data makes into a library of their own.
# Sources are found with CONFIGURE_DEPENDS, so adding a file needs no edit here.
# Each dependency must be a library made before this one (a lower folder) or an imported target
# ("Qt6::Widgets"): any other name is a configure error, so a misspelt or upper library cannot slip in.
function(equip_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.ui ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  list(FILTER sources INCLUDE REGEX "\\.cpp$|\\.ui$|\\.qrc$|\\.h$")
  list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/(rows|repo|rules)/")
  _equip_library(${name} "${sources}" ${CMAKE_CURRENT_BINARY_DIR} DEPS ${ARG_DEPS})
endfunction()

# equip_data(<subsystem> [DEPS <targets>...])
# The data library <subsystem>_data of a business subsystem: the row structs (rows/), the repositories
# (repo/, the only files with SQL for the subsystem's tables) and the rules without a window (rules/)
# of src/<subsystem>/. It stands right above db, below ui and shell, so that the shell and every
# subsystem's windows can read the tables; it may use QtCore, core, db and lower data libraries only.
# Declared in src/<subsystem>/data.cmake, which the top CMakeLists.txt includes at the data library's
# place in the order of libraries.
function(equip_data sub)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  set(folder ${CMAKE_SOURCE_DIR}/src/${sub})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${folder}/rows/*.cpp ${folder}/rows/*.h ${folder}/repo/*.cpp ${folder}/repo/*.h
       ${folder}/rules/*.cpp ${folder}/rules/*.h)
  foreach(dep IN LISTS ARG_DEPS)
    if(dep MATCHES "^Qt6::" AND NOT dep STREQUAL "Qt6::Core")
      message(FATAL_ERROR "${sub}_data: a data library uses QtCore only, not '${dep}'")
    endif()
  endforeach()
  _equip_library(${sub}_data "${sources}" ${CMAKE_BINARY_DIR}/src/${sub}_data DEPS ${ARG_DEPS})
endfunction()

# The library of a list of sources, unless none of them is a .cpp file.
function(_equip_library name sources binary_dir)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  set(has_cpp FALSE)
  foreach(s IN LISTS sources)
    if(s MATCHES "\\.cpp$")
      set(has_cpp TRUE)
    endif()
  endforeach()
  if(NOT has_cpp)
    return()
  endif()
  add_library(${name} STATIC ${sources})
  # moc must run again when a header is added to the folder: when the list of sources changed since the
  # last configure, drop the moc step's time stamp so that the build runs it.
  set(list_file ${binary_dir}/${name}_sources.txt)
  set(previous "")
  if(EXISTS ${list_file})
    file(READ ${list_file} previous)
  endif()
  if(NOT previous STREQUAL "${sources}")
    file(WRITE ${list_file} "${sources}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/timestamp)
  endif()
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  foreach(dep IN LISTS ARG_DEPS)
    if(NOT TARGET ${dep})
      message(FATAL_ERROR "${name}: dependency '${dep}' is not a library made before it")
    endif()
    target_link_libraries(${name} PUBLIC ${dep})
  endforeach()
endfunction()

# equip_tests(<subsystem> [LIBS <targets>...])
# One GoogleTest executable per subsystem. It links the subsystem's library and its data library,
# whichever exist. Each test case is its own CTest test, named "<subsystem>.<Suite>.<Case>", so a
# failure names itself and `ctest -R '^grid\.'` runs one subsystem. The cases are listed when CTest
# runs (not at build time, so a build never runs test code), under the offscreen platform and a fixed
# locale; the few cases that type through a real input method run on an X screen (below).
function(equip_tests sub)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(tested "")
  foreach(lib ${sub} ${sub}_data)
    if(TARGET ${lib})
      list(APPEND tested ${lib})
    endif()
  endforeach()
  if(NOT sources OR NOT tested)
    return()
  endif()
  set(exe ${sub}_tests)
  add_executable(${exe} ${sources})
  target_compile_options(${exe} PRIVATE -Wall -Wextra)
  target_link_libraries(${exe} PRIVATE ${tested} testsupport GTest::gtest GTest::gmock Qt6::Test)
  foreach(lib IN LISTS ARG_LIBS)
    if(TARGET ${lib} OR lib MATCHES "::")
      target_link_libraries(${exe} PRIVATE ${lib})
    endif()
  endforeach()
  gtest_discover_tests(${exe}
    TEST_PREFIX "${sub}."
    TEST_FILTER "-*RealImeTest.*"
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8"
      TIMEOUT 120)
  # The suites named "...RealImeTest" type through the real Korean input method on the X screens that
  # scripts/test.sh starts (tests/support/RealInputMethod.h, which also chooses the platform and the input
  # method): once on the screen with a window manager, and once (named
  # "<subsystem>.WithoutWindowManager.<Suite>.<Case>", EQUIP_TEST_IME_SCREEN=plain) on the one without. One
  # at a time on each screen, since they share its keyboard.
  gtest_discover_tests(${exe}
    TEST_PREFIX "${sub}."
    TEST_FILTER "*RealImeTest.*"
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=xcb"
      RESOURCE_LOCK real_input_method
      TIMEOUT 300)
  gtest_discover_tests(${exe}
    TEST_PREFIX "${sub}.WithoutWindowManager."
    TEST_FILTER "*RealImeTest.*"
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      ENVIRONMENT "EQUIP_TEST_IME_SCREEN=plain"
      RESOURCE_LOCK real_input_method_plain
      TIMEOUT 300)
endfunction()

# equip_subsystem(<name> [DEPS <targets>...])
# One static library per source folder, built from every .cpp/.h in it (and its subfolders).
# Sources are found with CONFIGURE_DEPENDS, so adding a file needs no edit here.
# Each dependency must be a library made before this one (a lower folder) or an imported target
# ("Qt6::Widgets"): any other name is a configure error, so a misspelt or upper library cannot slip in.
function(equip_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.ui ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  list(FILTER sources INCLUDE REGEX "\\.cpp$|\\.ui$|\\.qrc$|\\.h$")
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
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_sources.txt)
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
# One GoogleTest executable per subsystem. Each test case is its own CTest test, named
# "<subsystem>.<Suite>.<Case>", so a failure names itself and `ctest -R '^grid\.'` runs one subsystem.
# The cases are listed when CTest runs (not at build time, so a build never runs test code), under the
# offscreen platform and a fixed locale.
function(equip_tests sub)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT sources OR NOT TARGET ${sub})
    return()
  endif()
  set(exe ${sub}_tests)
  add_executable(${exe} ${sources})
  target_compile_options(${exe} PRIVATE -Wall -Wextra)
  target_link_libraries(${exe} PRIVATE ${sub} testsupport GTest::gtest GTest::gmock Qt6::Test)
  foreach(lib IN LISTS ARG_LIBS)
    if(TARGET ${lib} OR lib MATCHES "::")
      target_link_libraries(${exe} PRIVATE ${lib})
    endif()
  endforeach()
  gtest_discover_tests(${exe}
    TEST_PREFIX "${sub}."
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8"
      TIMEOUT 120)
endfunction()

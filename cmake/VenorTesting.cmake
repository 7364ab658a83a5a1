# venor_add_test(NAME SOURCES file... LIBS lib... [GUI])
# Builds one QtTest executable and registers it with CTest. Every test runs with the offscreen
# platform so it needs no display; GUI tests are labelled "gui".
function(venor_add_test name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  # Every test database holds the whole schema, whichever features the test links.
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS} venor_schema_all)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/tests/common)
  add_test(NAME ${name} COMMAND ${name})
  set(labels core)
  if(ARG_GUI)
    set(labels gui)
  endif()
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;VENOR_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    LABELS "${labels}"
    TIMEOUT 300)
endfunction()

# venor_add_subfolders(): adds every subfolder of the current folder that has a CMakeLists.txt,
# so a new test, tool or benchmark folder joins the build without editing its parent.
function(venor_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# Modules the kernel tests load, built beside the test program (not into the device).
# plugin_a and plugin_b differ only in their resources: one compiled source serves both.
add_library(test_plugin_module OBJECT ${CMAKE_CURRENT_LIST_DIR}/TestModule.cpp)
target_link_libraries(test_plugin_module PRIVATE platform yarvo_options)
foreach(name plugin_a plugin_b plugin_refuses)
  if(name STREQUAL "plugin_refuses")
    yarvo_module(test_${name} "${name}.dll" SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestModule.cpp)
  else()
    yarvo_module(test_${name} "${name}.dll" SOURCES $<TARGET_OBJECTS:test_plugin_module>)
  endif()
  set_target_properties(test_${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  add_dependencies(platform_tests test_${name})
endforeach()
yarvo_resources(test_plugin_a ${CMAKE_CURRENT_LIST_DIR}/plugin_a.res)
yarvo_resources(test_plugin_b ${CMAKE_CURRENT_LIST_DIR}/plugin_b.res)
target_compile_definitions(test_plugin_refuses PRIVATE TEST_MODULE_REFUSES)
# An in-process COM server the tests register and activate.
yarvo_module(test_comserver "comserver.dll" SOURCES ${CMAKE_CURRENT_LIST_DIR}/ComServer.cpp)
set_target_properties(test_comserver PROPERTIES LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
add_dependencies(platform_tests test_comserver)
yarvo_exports(test_plugin_a ${CMAKE_CURRENT_LIST_DIR}/plugin_a.def)
# GCC's unique symbols (the interface ids) would pin the server in memory; the test watches it unload.
target_compile_options(test_comserver PRIVATE $<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>)
# A home-screen item the phone's home screen loads in its own process: a Today item and a plug-in class.
yarvo_module(test_homeitem "homeitem.dll" SOURCES ${CMAKE_CURRENT_LIST_DIR}/HomeItem.cpp)
set_target_properties(test_homeitem PROPERTIES LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
yarvo_exports(test_homeitem ${CMAKE_CURRENT_LIST_DIR}/homeitem.def)
target_compile_options(test_homeitem PRIVATE $<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>)
add_dependencies(platform_tests test_homeitem home_screen)

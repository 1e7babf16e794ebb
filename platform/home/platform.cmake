# The phone's home screen, a program of its own in the device's \Windows folder
# (home/HomeHost.cpp); it links the platform library from the program folder.
yarvo_program(home_screen home.exe SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/HomeHost.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HomeScreen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HostWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TodayScreen.cpp)
target_include_directories(home_screen PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
set_target_properties(home_screen PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY "${YARVO_DEVICE_DIR}/Windows"
  BUILD_RPATH "${YARVO_PROGRAM_DIR}")

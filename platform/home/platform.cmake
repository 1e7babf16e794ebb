# The phone's home screen, a program of its own beside the platform library (home/HomeHost.cpp),
# started by platform::control::StartHomeScreen and "devicectl home".
yarvo_program(home_screen home.exe SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/HomeHost.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HomeScreen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HostWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TodayScreen.cpp)
target_include_directories(home_screen PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)

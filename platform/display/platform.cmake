# The display: libpng for screenshots, SDL2 for a real window.
find_package(PNG REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(YARVO_SDL2 REQUIRED IMPORTED_TARGET sdl2)
target_link_libraries(platform PRIVATE PNG::PNG PkgConfig::YARVO_SDL2)

# The SDL2 backend's test needs an X display: ctest runs it under a virtual one.
find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN AND YARVO_TESTS)
  add_test(NAME DisplaySdl.UnderVirtualDisplay
    COMMAND ${XVFB_RUN} -a $<TARGET_FILE:platform_tests> --gtest_filter=DisplaySdl*)
  set_tests_properties(DisplaySdl.UnderVirtualDisplay PROPERTIES
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0;YARVO_REQUIRE_DISPLAY=1")
endif()

# The SDL2 backend's test drives SDL itself, so the test program links SDL2 too (once it exists).
function(yarvo_link_sdl_into_platform_tests)
  if(TARGET platform_tests)
    target_link_libraries(platform_tests PRIVATE PkgConfig::YARVO_SDL2)
  endif()
endfunction()
cmake_language(DEFER CALL yarvo_link_sdl_into_platform_tests)

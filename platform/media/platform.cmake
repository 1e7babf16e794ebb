# Wave audio: libsndfile reads and writes WAVE files, libsamplerate converts rates.
pkg_check_modules(YARVO_SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(YARVO_SAMPLERATE REQUIRED IMPORTED_TARGET samplerate)
target_link_libraries(platform PRIVATE PkgConfig::YARVO_SNDFILE PkgConfig::YARVO_SAMPLERATE)

# The speaker's test plays through SDL under a virtual display, SDL's disk driver standing in
# for the host's sound card.
if(XVFB_RUN AND YARVO_TESTS)
  add_test(NAME WaveAudio.SpeakerUnderVirtualDisplay
    COMMAND ${XVFB_RUN} -a $<TARGET_FILE:platform_tests> --gtest_filter=AudioSdl*)
  set_tests_properties(WaveAudio.SpeakerUnderVirtualDisplay PROPERTIES
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0;YARVO_REQUIRE_DISPLAY=1;SDL_AUDIODRIVER=disk;SDL_DISKAUDIOFILE=${CMAKE_BINARY_DIR}/speaker.raw")
endif()

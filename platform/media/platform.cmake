# Wave audio: libsndfile reads and writes WAVE files, libsamplerate converts rates.
pkg_check_modules(YARVO_SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(YARVO_SAMPLERATE REQUIRED IMPORTED_TARGET samplerate)
target_link_libraries(platform PRIVATE PkgConfig::YARVO_SNDFILE PkgConfig::YARVO_SAMPLERATE)

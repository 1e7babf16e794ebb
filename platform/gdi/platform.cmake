# GDI renders text with FreeType and decodes pictures with libjpeg-turbo, libpng and giflib.
find_package(Freetype REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(GIF REQUIRED)
target_link_libraries(platform PRIVATE Freetype::Freetype PNG::PNG JPEG::JPEG GIF::GIF)
# Right-to-left text is put in visual order by FriBidi (linked by kernel/) and shaped by HarfBuzz.
find_package(PkgConfig REQUIRED)
pkg_check_modules(YARVO_HARFBUZZ REQUIRED IMPORTED_TARGET harfbuzz)
target_link_libraries(platform PRIVATE PkgConfig::YARVO_HARFBUZZ)
# The whole-span pixel loops come in AVX2 and AVX-512 too, chosen at run time where the processor has it: an
# x86-64 build may only count on SSE2, which stores half as much per instruction.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$")
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/PixelSpansAvx2.cpp PROPERTIES COMPILE_OPTIONS "-mavx2")
  target_compile_definitions(platform PRIVATE YARVO_PIXEL_AVX2)
  # GCC 12's AVX-512 headers start some vectors as undefined on purpose, which it then warns of.
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/PixelSpansAvx512.cpp PROPERTIES COMPILE_OPTIONS
                              "-mavx512f;-mavx512bw;-mavx512dq;-Wno-maybe-uninitialized")
  target_compile_definitions(platform PRIVATE YARVO_PIXEL_AVX512)
endif()

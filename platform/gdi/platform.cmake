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

# GDI renders text with FreeType and decodes pictures with libjpeg-turbo, libpng and giflib.
find_package(Freetype REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(GIF REQUIRED)
target_link_libraries(platform PRIVATE Freetype::Freetype PNG::PNG JPEG::JPEG GIF::GIF)

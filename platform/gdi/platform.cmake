# GDI renders text with FreeType.
find_package(Freetype REQUIRED)
target_link_libraries(platform PRIVATE Freetype::Freetype)

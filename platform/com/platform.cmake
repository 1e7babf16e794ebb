# The XML document object model reads through pugixml.
find_package(PkgConfig REQUIRED)
pkg_check_modules(YARVO_PUGIXML REQUIRED IMPORTED_TARGET pugixml)
target_link_libraries(platform PRIVATE PkgConfig::YARVO_PUGIXML)

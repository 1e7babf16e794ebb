# Character types come from FriBidi's Unicode tables.
find_package(PkgConfig REQUIRED)
pkg_check_modules(YARVO_FRIBIDI REQUIRED IMPORTED_TARGET fribidi)
target_link_libraries(platform PRIVATE PkgConfig::YARVO_FRIBIDI)

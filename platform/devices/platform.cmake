# The device identifier is a SHA-1 digest (nettle).
target_link_libraries(platform PRIVATE PkgConfig::YARVO_NETTLE)

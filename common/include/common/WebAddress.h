#pragma once

#include <string_view>

// True when the shell opens the target as a web address: an http, https, ftp or ftps scheme (any
// case) followed by "://", or a host name starting "www." or "WWW." that it completes with
// "http://". Anything else would reach the shell as a file or a program, so it is never a link.
bool IsWebAddress(std::u16string_view target);
// The same for UTF-8 text.
bool IsWebAddress(std::string_view target);

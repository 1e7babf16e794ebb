// Phrases that carry a number ("x new messages", "x members", "x hours ago"). A translation is a
// printf format written by whoever made the language file, so it is trusted as one only when its
// one conversion (or none) is an integer's; anything else shows the phrase as written, then the
// number, rather than handing printf arguments it does not have.
#pragma once

#include <common/TextConversion.h>

#include <string>

// The phrase text with the count in place of its conversion, or the text, a space and the count.
std::string FormatCount(const char* phrase, int count);

// The translation of the phrase key formatted as above.
WideString PhraseWithCount(const char* key, int count);

// "1 new message" or the count phrase for more; empty for none.
WideString UnreadMessagesText(int unread);

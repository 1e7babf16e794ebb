// The new-message bubble's HTML: the text and the two buttons, every phrase escaped, so that a
// quote or a bracket in a translation stays text.
#pragma once

#include <string>

// Button names, as the shell hands them back ("cmd:10", "cmd:11").
inline constexpr unsigned short kBubbleCommandOpen = 10;
inline constexpr unsigned short kBubbleCommandDismiss = 11;

std::u16string NewMessageBubbleHtml(const std::u16string& text, const std::u16string& open, const std::u16string& dismiss);

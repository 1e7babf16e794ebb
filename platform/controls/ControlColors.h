// The colours native controls use when their parent leaves them to the defaults.
#pragma once

#include <win/types.h>

namespace platform::controls {

inline constexpr COLORREF kWindowColor = RGB(255, 255, 255);
inline constexpr COLORREF kWindowTextColor = RGB(0, 0, 0);
inline constexpr COLORREF kGrayTextColor = RGB(128, 128, 128);
inline constexpr COLORREF kHighlightColor = RGB(0, 0, 128);
inline constexpr COLORREF kHighlightTextColor = RGB(255, 255, 255);
inline constexpr COLORREF kButtonFaceColor = RGB(192, 192, 192);
inline constexpr COLORREF kButtonShadowColor = RGB(128, 128, 128);
inline constexpr COLORREF kFrameColor = RGB(0, 0, 0);
inline constexpr COLORREF kMenuColor = RGB(255, 255, 255);
inline constexpr COLORREF kBarColor = RGB(0, 0, 0);
inline constexpr COLORREF kBarTextColor = RGB(255, 255, 255);

}

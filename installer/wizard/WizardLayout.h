#pragma once

#include "PageTypes.h"

#include <cstdint>

// Geometry and palette shared by every page, in page and content-area coordinates.
namespace wizard
{
constexpr int kPageWidth = 600;
constexpr int kPageHeight = 386;

constexpr PageRect kLogoRect{16, kPageHeight - 57 - 16, 16 + 108, kPageHeight - 16};
constexpr PageRect kContentRect{146, 6, kPageWidth - 6, kPageHeight - 6};
constexpr double kContentWidth = kContentRect.right - kContentRect.left;
constexpr double kContentHeight = kContentRect.bottom - kContentRect.top;

constexpr double kButtonWidth = 90;
constexpr double kButtonHeight = 32;
constexpr double kButtonSpacing = 110;

// The n-th push button of the row at the bottom right, counted from the right.
constexpr PageRect buttonPosition(int n)
{
    return {kContentWidth - 96 - kButtonSpacing * n, kContentHeight - 38,
            kContentWidth - 6 - kButtonSpacing * n, kContentHeight - 6};
}

// Scroll views' scrollbars.
constexpr int kScrollbarWidth = 14;

// The centred status line of the Initialize and Install pages.
constexpr PageRect kStatusLineRect{0, kContentHeight / 2 - 20, kContentWidth, kContentHeight / 2};

// Font sizes in points.
constexpr float kTitleFontSize = 16;
constexpr float kHeadingFontSize = 15;
constexpr float kBodyFontSize = 12;
constexpr float kSmallFontSize = 11;
constexpr float kButtonFontSize = 24;
constexpr float kMonoFontSize = 11;

// Colours as 0xAARRGGBB.
constexpr uint32_t kBackgroundColour = 0xFF191B1F;
constexpr uint32_t kContentColour = 0xFF363A41;
constexpr uint32_t kTextColour = 0xFFFFFFFF;
constexpr uint32_t kAccentColour = 0xFF0CBFF2;
constexpr uint32_t kHoverColour = 0xFF56CFFF;
constexpr uint32_t kClearColour = 0x00000000;
} // namespace wizard

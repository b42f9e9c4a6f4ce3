#pragma once
// Fitting the overlay's text into the room a screen gives it. A text's
// anchor y is the top of its line; the house fonts' figures and capitals
// fill the band from kGlyphTop to kGlyphBaseline text sizes below it (their
// glyph top and baseline, 10 and 51 of a 64-pixel line).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr float kGlyphTop = 10.0f / 64.0f;
inline constexpr float kGlyphBaseline = 51.0f / 64.0f;
inline constexpr float kGlyphHeight = kGlyphBaseline - kGlyphTop;

// The size, made smaller when a text that is width wide at that size would
// be wider than maxWidth.
float sizeToFitWidth(float size, float width, float maxWidth);

// The anchor y that centres the glyphs of a text of this size on centreY.
float anchorForGlyphCentre(float centreY, float size);

// The text size of a count on a badge ("Menu-Item-NotificationBubble.tga"):
// the asked size, smaller where the digits would spill out of the bubble.
float badgeCountSize(float size, float widthAtSize, float bubbleWidth);

// Breaks a text into words at white space and fills lines up to maxWidth
// as measured by width(). A word too wide for a line of its own (a long
// folder name) starts a line and is broken after its last '/', '-', '_' or
// '.' that fits, else between characters; no line is left empty.
std::vector<std::string> wrapText(std::string_view text, float maxWidth,
                                  const std::function<float(const std::string&)>& width);

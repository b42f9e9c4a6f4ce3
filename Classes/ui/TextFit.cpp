#include "ui/TextFit.h"

float sizeToFitWidth(float size, float width, float maxWidth)
{
    return width > maxWidth && width > 0.0f ? size * maxWidth / width : size;
}

float anchorForGlyphCentre(float centreY, float size)
{
    return centreY + 0.5f * (kGlyphTop + kGlyphBaseline) * size;
}

float badgeCountSize(float size, float widthAtSize, float bubbleWidth)
{
    // The bubble's ring takes its outer fifth on either side.
    return sizeToFitWidth(size, widthAtSize, 0.6f * bubbleWidth);
}

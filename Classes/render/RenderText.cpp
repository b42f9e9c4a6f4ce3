// The render layer's text calls: one style and font for all of them, each
// text laid out into its font's batch, flushed with the queues.
#include <cstdarg>

#include "render/QuadGeometry.h"
#include "render/RenderContext.h"
#include "render/RenderContextData.h"

namespace
{

// A font draws only with its page and the Text effect; without either its
// text would come out as solid boxes, so it draws nothing.
bool canDraw(const RenderContextData& d)
{
    return d.currentFont && d.currentFont->page && d.currentFont->page->texture &&
           d.effects[kTextEffectSlot].drawable();
}

} // namespace

void RenderContext::setFont(int32_t index)
{
    if (index >= 0 && index < d->fonts.count)
        d->currentFont = &d->fonts[index];
}

void RenderContext::setTextScale(float size)
{
    d->textStyle.size = size;
}

float RenderContext::textScale() const
{
    return d->textStyle.size;
}

void RenderContext::setTextColor(float r, float g, float b, float a)
{
    const float rgba[4] = {r, g, b, a};
    d->textStyle.topColor = d->textStyle.bottomColor = packColor(rgba);
    d->textStyle.twoColor = 0;
}

void RenderContext::setTextShadowOffset(float dx, float dy)
{
    d->textShadowOffset[0] = dx;
    d->textShadowOffset[1] = dy;
}

void RenderContext::drawTextString(bool shadowed, float x, float y, const char* text, int32_t length)
{
    if (!text || !canDraw(*d))
        return;
    BitmapFont& font = *d->currentFont->font;
    if (shadowed)
    {
        // Black with the text's own alpha, under the text.
        TextStyle shadow = d->textStyle;
        shadow.twoColor = 0;
        shadow.topColor = shadow.bottomColor = d->textStyle.topColor & 0xFF000000u;
        font.drawString(x + d->textShadowOffset[0], y + d->textShadowOffset[1], shadow, text, length);
    }
    font.drawString(x, y, d->textStyle, text, length);
}

void RenderContext::measureTextString(float* outWidth, float* outSize, const char* text, int32_t length)
{
    if (outSize)
        *outSize = d->textStyle.size;
    if (outWidth)
        *outWidth =
            text && d->currentFont ? d->currentFont->font->measureString(d->textStyle, text, length) : 0.0f;
}

void RenderContext::drawTextFormatted(bool shadowed, float x, float y, const char* format, ...)
{
    char buffer[BitmapFont::kTextBufferSize];
    va_list args;
    va_start(args, format);
    const int32_t n = BitmapFont::formatText(buffer, format, args);
    va_end(args);
    if (n >= 0)
        drawTextString(shadowed, x, y, buffer, n);
}

void RenderContext::measureTextFormatted(float* outWidth, float* outSize, const char* format, ...)
{
    char buffer[BitmapFont::kTextBufferSize];
    va_list args;
    va_start(args, format);
    const int32_t n = BitmapFont::formatText(buffer, format, args);
    va_end(args);
    measureTextString(outWidth, outSize, n >= 0 ? buffer : nullptr, n);
}

void RenderContext::drawLiteralText(const char* text, float x, float y)
{
    drawTextString(false, x, y, text, -1);
}

void RenderContext::drawLiteralTextShadowed(const char* text, float x, float y)
{
    drawTextString(true, x, y, text, -1);
}

void RenderContext::measureLiteralText(float* outWidth, float* outSize, const char* text)
{
    measureTextString(outWidth, outSize, text, -1);
}

float RenderContext::literalTextWidth(const char* text)
{
    float width = 0.0f;
    measureTextString(&width, nullptr, text, -1);
    return width;
}

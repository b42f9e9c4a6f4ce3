// Packs named sprite images into one atlas page and writes the ".atlas" text
// beside it. Every part of the bundle tool that makes sprites (interface art,
// font glyph pages, level cards) goes through here.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace bundle
{

struct SpriteImage
{
    std::string name; // the atlas entry name, without extension or blanks
    int width = 0;    // pixels
    int height = 0;
    std::vector<std::uint8_t> rgba; // width * height * 4 bytes, top row first
};

// How writeAtlas stores the page: at 16 bits a texel where that keeps the
// picture within tolerance (PageFormat.h), or always as an RGBA PNG. A dither
// lets gradients go to 16 bits too, but its grain shows once a texel covers
// several pixels: only pages drawn at about their own size or smaller
// (buttons, plates, panels, cards, element and editor sprites) may take it,
// never skies or the backdrops and shades stretched across the screen.
enum class PageStorage
{
    Smallest,
    SmallestDithered,
    Rgba8,
};

// Writes <bundle>/<atlasName>.atlas and its page, <bundle>/<atlasName>.pvr or
// .png, for example atlasName "20/ButtonsAndUIAtlas". Throws
// std::runtime_error naming the atlas when the sprites do not fit a 2048 x
// 2048 page or a file cannot be written.
void writeAtlas(const std::filesystem::path& bundle, const std::string& atlasName,
                const std::vector<SpriteImage>& sprites, PageStorage storage = PageStorage::Smallest);

// Where writeAtlas puts each sprite: the rectangle of its own pixels (the
// padding of repeated edge pixels lies around it), in the order given.
struct AtlasRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
struct AtlasLayout
{
    int width = 0; // page size, powers of two
    int height = 0;
    std::vector<AtlasRect> rects;
};
constexpr int kAtlasMaxPage = 2048;
constexpr int kAtlasPadding = 2;         // pixels around every sprite
constexpr float kAtlasTexelInset = 0.5f; // the ".atlas" texel offset

// Throws std::runtime_error naming the atlas and the sprite when a sprite is
// malformed (empty or blank name, no pixels, wrong byte count) or the sprites
// do not fit.
AtlasLayout packAtlas(const std::string& atlasName, const std::vector<SpriteImage>& sprites);

} // namespace bundle

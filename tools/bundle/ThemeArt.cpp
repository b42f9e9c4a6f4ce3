#include "tools/bundle/ThemeArt.h"

#include <cstdint>
#include <stdexcept>

namespace bundle
{
namespace
{

const char* const kPreviewPrefix = "Level-Editor-Theme-";

struct SkyLook
{
    const char* theme;
    Rgba top, horizon;
};

// Each theme's own sky, deep at the top and pale at the horizon, so that it
// stands apart from the hills drawn over it.
const SkyLook kSkies[] = {
    {"GreenHills", {40, 110, 200, 255}, {185, 225, 250, 255}},
    {"ColdMountains", {70, 105, 150, 255}, {215, 230, 240, 255}},
    {"Desert", {60, 130, 200, 255}, {250, 215, 160, 255}},
    {"BlueNight", {5, 10, 40, 255}, {40, 60, 120, 255}},
    {"HardRocks", {95, 60, 70, 255}, {235, 150, 90, 255}},
    {"Moon", {0, 0, 0, 255}, {30, 30, 45, 255}},
};

const SkyLook& skyOf(const std::string& entry)
{
    for (const SkyLook& sky : kSkies)
        if (entry.find(sky.theme) != std::string::npos)
            return sky;
    throw std::runtime_error("no theme in the sky entry " + entry);
}

bool starry(const std::string& entry)
{
    return entry.find("Night") != std::string::npos || entry.find("Moon") != std::string::npos;
}

} // namespace

SpriteImage themeSky(const std::string& entry, int width, int height)
{
    SpriteImage s = solidSprite(entry, width, height, Rgba{});
    const SkyLook& sky = skyOf(entry);
    verticalGradient(s, sky.top, sky.horizon);
    if (starry(entry))
        stars(s, std::uint32_t(entry.size()));
    return s;
}

SpriteImage propMaterial(const std::string& entry, int width, int height)
{
    const struct
    {
        const char* word;
        Rgba colour;
    } kMaterials[] = {
        {"Wood", {150, 100, 55, 255}}, {"Rock-01", {130, 130, 125, 255}}, {"Rock-02", {110, 95, 80, 255}},
        {"Ice", {170, 215, 240, 255}}, {"Dynamic", {220, 140, 40, 255}},  {"destroyed", {60, 55, 50, 255}},
    };
    Rgba base = nameColour(entry);
    for (const auto& m : kMaterials)
        if (entry.find(m.word) != std::string::npos)
        {
            base = m.colour;
            break;
        }
    SpriteImage s = solidSprite(entry, width, height, base);
    if (entry.find("Wood") != std::string::npos)
        stripes(s, 16, 70);
    else
        noise(s, std::uint32_t(entry.size()), 60);
    fillRect(s, 0, 0, width, 2, darker(base, 40));
    return s;
}

bool isThemePreview(const std::string& entry)
{
    return entry.rfind(kPreviewPrefix, 0) == 0;
}

SpriteImage themePreview(const std::string& entry, int width, int height)
{
    const std::string theme = entry.substr(std::string(kPreviewPrefix).size());
    SpriteImage s = themeSky(theme, width, height);
    s.name = entry;
    label(s, theme, Rgba{255, 255, 255, 255}, width / 10, height / 3, width - width / 5, height / 4);
    return s;
}

} // namespace bundle

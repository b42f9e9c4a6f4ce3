// One model file of the bundle being put together: mesh nodes with their
// materials (one per texture name), then written as a POD scene.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/bundle/MeshBuilder.h"
#include "tools/bundle/SpriteArt.h"

namespace bundle
{

// The colours models use, as cells of the palette textures (SpriteArt.h):
// which cell of the palette grid each one is.
enum PaletteCell
{
    CellWhite,
    CellBlack,
    CellGrey,
    CellRed,
    CellOrange,
    CellYellow,
    CellGreen,
    CellDarkGreen,
    CellBlue,
    CellDarkBlue,
    CellBrown,
    CellDarkBrown,
    CellGold,
    CellSilver,
    CellSkin,
    CellPurple,
};

// Column (light to dark) and row (hue; the last row greys) of each colour.
constexpr int kPaletteCellPlace[16][2] = {{0, 15}, {15, 15}, {8, 15}, {6, 0},   {6, 1},  {4, 2},
                                          {6, 5},  {11, 5},  {6, 9},  {11, 10}, {10, 1}, {13, 1},
                                          {7, 2},  {4, 15},  {2, 1},  {7, 12}};

inline Vec2 cellUv(PaletteCell cell)
{
    return {paletteU(kPaletteCellPlace[cell][0]), paletteV(kPaletteCellPlace[cell][1])};
}
inline UvMap paint(PaletteCell cell)
{
    return UvMap::cell(cellUv(cell));
}

class ModelFile
{
  public:
    // A mesh node drawn with the texture (an atlas entry name with its
    // extension); an empty texture gives the node no material.
    void node(const std::string& name, const MeshBuilder& mesh, const std::string& texture);
    // The prop's collision outline: a flat strip at z = 0, named "lee_" + name.
    void guide(const std::string& name, const std::vector<Vec2>& outline);
    // The last node added; its transform and keys may be set.
    SPODNode& last() { return scene.nodes.back(); }
    PodScene& pod() { return scene; }
    // Writes bundle/relative, throwing std::runtime_error naming it on failure.
    void write(const std::filesystem::path& bundle, const std::string& relative) const;

  private:
    int32_t material(const std::string& texture);
    PodScene scene;
};

} // namespace bundle

// One model file of the bundle being put together: mesh nodes with their
// materials (one per texture name), then written as a POD scene.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/bundle/MeshBuilder.h"

namespace bundle
{

// Palette textures are flat colour cells on a 4 x 4 grid; a model points a
// vertex at a cell's centre. The atlas pages paint these cells (cell 0 top
// left, row by row) in the colours of kPaletteColours.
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
constexpr unsigned char kPaletteColours[16][3] = {
    {240, 240, 240}, {30, 30, 30},    {128, 128, 128}, {200, 40, 30}, {235, 130, 30}, {240, 210, 50},
    {80, 170, 60},   {40, 100, 40},   {70, 130, 210},  {30, 50, 120}, {150, 100, 60}, {90, 60, 35},
    {230, 180, 40},  {190, 195, 205}, {235, 190, 150}, {130, 70, 160}};

inline Vec2 cellUv(PaletteCell cell)
{
    return {(float(cell % 4) + 0.5f) / 4.0f, (float(cell / 4) + 0.5f) / 4.0f};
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

// The groups of models the bundle holds, each written by its own file.
#pragma once

#include <string>

#include "tools/bundle/Bundle.h"

namespace bundle
{

// "Constant/": the 48 catalogue files, the start and finish markers, the six debris pieces.
void writePropModels(const BundlePaths& paths);
// The golden mascot (40 x 60 units at scale 1) with its glow, bursts of rays behind it.
void writeGoldenMascot(const BundlePaths& paths, const std::string& relative, float scale);
// Root: mascots, the trophy, golden mascot and star icons, the six riders and six bikes.
void writeCharacterModels(const BundlePaths& paths);
// Root: the six theme scenes and theme element sets, the main-menu scene.
void writeSceneModels(const BundlePaths& paths);
// Root: "main_menu_scene_normals.pod", the bar behind the main menu and its riders.
void writeMainMenuScene(const BundlePaths& paths);

} // namespace bundle

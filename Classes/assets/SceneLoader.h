#pragma once
// The rider set (driver and bike models with their atlases and the rider's
// voices) and the theme scene (theme atlas, sky, scene and element models
// with their layer data, music), and the classifiers that turn mesh-node
// names into part, layer and group numbers. Main thread, GL context current.

#include <cstdint>

struct EngineContext;

constexpr int32_t kRiderCount = 6;
constexpr int32_t kThemeCount = 6;

struct RiderFiles
{
    const char* driver;
    const char* bike;
    const char* atlas; // under "20/"
};
struct ThemeFiles
{
    const char* atlas; // under "20/"
    const char* sky;   // sprite of the theme atlas
    const char* scene;
    const char* elements;
};
// The screen shape (width over height) the theme skies are painted for.
constexpr float kSkyPictureAspect = 16.0f / 9.0f;
extern const RiderFiles kRiders[kRiderCount];
extern const ThemeFiles kThemes[kThemeCount];

// Each gives the index of the first table entry found in the name, searching
// from the last entry back (so "bike_front_wheel_spikes" beats
// "bike_front_wheel"); the last index ("none") when none is found or the
// name is longer than 128 characters.
int32_t bikePartOfNode(const char* name);     // 0-6, none 7
int32_t driverPartOfNode(const char* name);   // 0-9, none 10
int32_t tileLayerOfNode(const char* name);    // 0-5, none 6
int32_t elementGroupOfNode(const char* name); // G1-G5 0-4, none 5

// positions: count packed xyz triples. With fewer than 2, minX = maxX = the
// first x (0 for none) and both sizes 0; else the x and y spans.
void computeMeshExtents(const float* positions, int32_t count, float* outWidth, float* outHeight,
                        float* outMinX, float* outMaxX);

// Voices (riders 0-4; 5 and above keep the tables), the wheel and rider
// atlases, then bike and driver with one part number per mesh node. A rider
// above 5 (or below 0) takes the default models and no rider atlas.
void loadCharacter(EngineContext& ctx, int32_t rider);
// Clears both rider models and scenes and releases every rider atlas and the
// wheel atlas; the part lists and voices stay.
void unloadCharacterModels(EngineContext& ctx);
// Rider, theme atlas and sky, scene (tile layers, widths, edge depth) and
// elements (groups, their extents, podCenter), then the theme's music from
// its beginning at volume 0. A theme outside 0-5 does nothing at all.
void loadLevelScene(EngineContext& ctx, int32_t theme, int32_t rider);
// Stops the music (for any theme); for 0-5 also removes the sky and the
// scene's textures, releases the theme atlas (the elements' entries stay,
// without a page) and clears both models. The lists and the rider set stay.
void unloadLevelScene(EngineContext& ctx, int32_t theme);

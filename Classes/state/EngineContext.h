#pragma once
// The engine block: the render layer, resources, sounds, models and shadow
// casters that the drawing, audio and loading code share, reached through one
// process-wide pointer. The frame driver creates it on its first frame, then
// gives it the data folders (useDataFolders(sys::dataFolders())); the asset
// loader's teardown destroys it.
//
// The render, sound and resource objects are only pointed at from here: the
// folders that define them construct and free them with the block.

#include <cstdint>

#include "state/FixedString.h"
#include "state/ShadowCaster.h"
#include "xt/base/Array.h"

class RenderContext;
class SoundSystem;
class TextureSystem;
struct Light;
struct PodScene;     // a POD scene as the scene reader holds it
struct RenderModel;  // a POD scene converted for drawing
struct TextureEntry; // a drawable texture region
namespace xt
{
class ResourceManager;
}
namespace sys
{
struct DataFolders;
}

struct EngineContext
{
    // The process-wide block; null before create() and after destroy().
    // Main thread only.
    static EngineContext* instance();
    // Creates the block; there must be none yet.
    static EngineContext& create();
    // Destroys the block, if any, and clears the pointer.
    static void destroy();

    // Copies the four data folders into the paths below: the start-up does it
    // once, and every reader of a folder takes it from here afterwards.
    void useDataFolders(const sys::DataFolders& folders);

    static constexpr int32_t kRiderCasterCount = 10;
    static constexpr int32_t kBikeCasterCount = 8;
    static constexpr int32_t kMascotCount = 3;
    static constexpr int32_t kIconModelCount = 6;
    static constexpr int32_t kElementTypeCount = 200;
    static constexpr int32_t kDebrisCount = 6;
    static constexpr int32_t kUiSpriteCount = 202;
    static constexpr int32_t kAchievementIconCount = 5;
    static constexpr int32_t kRiderVoiceCount = 32;
    static constexpr int32_t kSecondVoiceCount = 25;
    static constexpr int32_t kSfxCount = 74;
    static constexpr int32_t kThemeCount = 6;
    static constexpr int32_t kJitterCount = 1000;

    uint8_t lowRes = 0; // 1 on a tablet without a high-density screen
    RenderContext* renderContext = nullptr;
    xt::ResourceManager* resources = nullptr;
    int32_t frameStats[4] = {}; // triangles and draw calls, 3D then 2D, of the last frame
    float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float lightView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float* clearColor = nullptr; // r, g, b, a
    Light* light = nullptr;
    uint8_t shadowsOn = 0;
    uint8_t buildShadowCasters = 1; // the level's casters must be built again
    uint8_t recordingPaused = 0;

    // Resident casters: the rider's parts, body first; the bike's parts, body
    // and wheels first; the mascot.
    ShadowCaster riderCasters[kRiderCasterCount];
    ShadowCaster bikeCasters[kBikeCasterCount];
    ShadowCaster mascotCaster;
    // Node-name substrings whose meshes cast no shadow.
    OwnedArray<FixedString<128>> noShadowNames;
    float lightDirection[3] = {};
    float defaultLightDirection[3] = {}; // the direction kept beside the current one
    // One caster and one visibility flag per element index.
    OwnedArray<ShadowCaster> shadowCasters;
    OwnedArray<uint8_t> visibleFlags;

    TextureSystem* textures = nullptr;
    FixedString<512> resourcePath; // ends in "/myResources/"
    SoundSystem* sound = nullptr;
    FixedString<512> documentsPath; // ends in "/"
    FixedString<512> cachePath;     // ends in "/"
    FixedString<512> settingsPath;  // ends in "/"

    RenderModel* menuModel = nullptr;
    TextureEntry* leaderboardSprite = nullptr;
    RenderModel* mascotModels[kMascotCount] = {}; // mascot, young mascot, skull
    PodScene* mascotPods[kMascotCount] = {};
    // Coin, golden mascot, then the four stars: full, silver-bordered, empty,
    // silver-bordered empty.
    RenderModel* iconModels[kIconModelCount] = {};
    RenderModel* objectModels[kElementTypeCount] = {}; // by element type
    PodScene* objectPods[kElementTypeCount] = {};
    RenderModel* debrisModels[kDebrisCount] = {};
    xt::Array<TextureEntry*> materialSprites;
    xt::Array<TextureEntry*> signSprites;

    // The current rider: bike and driver, each with one part kind per mesh node.
    RenderModel* bikeModel = nullptr;
    PodScene* bikePod = nullptr;
    xt::Array<int32_t> bikePartKinds;
    RenderModel* driverModel = nullptr;
    PodScene* driverPod = nullptr;
    xt::Array<int32_t> driverPartKinds;

    // The current theme scene and its elements, with their layer data.
    RenderModel* themeModel = nullptr;
    xt::Array<uint32_t> tileLayers; // one per mesh node
    xt::Array<float> tileWidths;    // one per mesh node
    float edgeDepth = 0.0f;
    RenderModel* elementsModel = nullptr;
    xt::Array<uint32_t> elementGroups; // one per mesh node
    xt::Array<float> groupMinX;        // six groups, the last "none"
    xt::Array<float> groupMaxX;
    xt::Array<float> groupWidths;
    float podCenter = 0.0f;

    TextureEntry* uiSprites[kUiSpriteCount] = {};
    TextureEntry* achievementIcons[kAchievementIconCount] = {};
    uint32_t riderVoices[kRiderVoiceCount] = {};
    uint32_t secondVoices[kSecondVoiceCount] = {};
    uint32_t sfx[kSfxCount] = {}; // by SfxId
    uint32_t throttleChannel = 0; // 0 none
    uint32_t lastCueChannel = 0;
    int32_t idleChannel = 0;               // -1 none once the sounds are loaded
    uint32_t themeMusic[kThemeCount] = {}; // by LevelTheme
    uint32_t menuMusic = 0;
    float jitterAngles[kJitterCount] = {};
    int32_t jitterOffsets[kJitterCount] = {};
};

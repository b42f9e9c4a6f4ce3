#pragma once
// The game's asset loader: one process-wide object without state of its own.
// Everything it loads lands in the engine block (models, sprite handles,
// sound handles), in the resource manager (atlases) and in the sound system.
// init loads what stays for the whole run; the screens load and drop their
// own sets (SceneLoader.h, ScreenAssets.h). A file that is missing or broken
// is logged by name and leaves an empty model, the default texture or handle
// 0: nothing here stops the start-up. Main thread only, GL context current.

#include <cstdint>
#include <vector>

#include "state/FixedString.h"

struct EngineContext;

class Zandrel
{
  public:
    // The one loader, created on the first call. Takes no lock.
    static Zandrel* instance();

    // Destroys the engine block (and everything it owns), clears its
    // pointer, releases every GPU object of the render device and forgets
    // the loader, so a later instance() builds a new one.
    virtual ~Zandrel();

    // Loads the resident assets into the engine block in their fixed order.
    // The paths are those the block holds already and are not read. False
    // only without an engine block; a file that fails is logged and skipped.
    virtual bool init(const FixedString<512>& resourcePath, const FixedString<512>& documentsPath,
                      bool shadowsOn);
    virtual void reserved() {}
    // A prop model ("Constant/" + file) into the slots of its element type
    // (0 to 199; others are refused with a message).
    virtual void addLeObject(int32_t type, const FixedString<512>& podPath);
    // A debris piece (0 to 5) into its model slot.
    virtual void addParticleObject(int32_t index, const FixedString<512>& podPath);
    // The start and finish markers into object slots 7 and 8.
    virtual void loadStartFinish();
    virtual void removeTexturesOfGroup(uint32_t group);

  protected:
    Zandrel() = default;
    Zandrel(const Zandrel&) = delete;
    Zandrel& operator=(const Zandrel&) = delete;
};

// init's atlas steps, also used on their own: the interface atlases (two with
// lowRes, else three) and their sprites, and the elements atlases (one with
// lowRes, else two) with the material, sign and single sprites.
void loadUiAtlas(EngineContext& ctx, bool lowRes);
// Their atlases, in the order they load.
std::vector<const char*> uiAtlases(bool lowRes);
std::vector<const char*> elementsAtlases(bool lowRes);
void loadElementsAtlas(EngineContext& ctx, bool lowRes);

// The substrings of mesh names that cast no shadow, in init's order.
extern const char* const kNoShadowNames[14];

// The prop catalogue: the 49 kinds of thing a level can hold, registered once
// at start-up in a fixed order, each with its template element, palette flag,
// fixture tag, texture rule and placement limit. Read-only afterwards except
// for the placement counts the element table keeps.
#pragma once

#include "state/Catalogue.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>

class GameData;
struct EngineContext;

// One row of the registration list.
struct PropCatalogueRow
{
    int32_t type;
    bool visible;         // offered in the editor palette
    const char* model;    // under "Constant/"; tablets and high-density screens
    const char* lowModel; // other phones; null when the row has one model
    const char* name;
    int32_t tag; // FixtureTag of the type's fixtures
    bool canChangeTexture;
    int32_t maxCount; // 0: no limit
};

// The rows in registration order.
std::span<const PropCatalogueRow> propCatalogueRows();
// How many rows come before the start and finish markers are loaded.
inline constexpr int kRowsBeforeMarkers = 32;

// Where the templates and models come from. loadPodToElement turns a model
// path (relative to the bundle's resource folder) into a new template element;
// the other two, when given, let the asset loader load the type's model and
// the two marker models for drawing.
struct PropModelLoaders
{
    std::function<myElement(const std::string& path)> loadPodToElement;
    std::function<void(int32_t type, const std::string& path)> addLeObject;
    std::function<void()> loadStartFinish;
};

// Templates from the bundle's model files under engine.resourcePath, through
// the element template reader; no asset loader hooks.
PropModelLoaders podModelLoaders(const EngineContext& engine);

// The model path a row registers with on this device.
std::string propModelPath(const PropCatalogueRow& row, bool iPad, bool iRetina);

// Appends one entry: template from the loader, then the type's adjustments
// (texture flag, dynamic types, the fixed depths of checkpoints, sign and
// backwall). A full table refuses the entry with a log line.
void addLeObject(CatalogueTables& catalogue, const PropModelLoaders& loaders, int32_t type, bool visible,
                 const std::string& modelPath, const std::string& name, int32_t userData,
                 bool canChangeTexture, int32_t maxCount);

// Registers every row in order and makes le_start and le_finish between rows
// 32 and 33, choosing each row's model by g.iPad and g.iRetina.
void registerLeObjects(GameData& g, const PropModelLoaders& loaders);

// The n-th palette entry (from 0, registration order); past the last palette
// entry, the entry at table index n; past the table, an empty entry.
le_object getVisibleLeObject(const CatalogueTables& catalogue, int32_t n);
// The template of the first entry of the type; null when there is none.
const myElement* getLeObjectElementByUid(const CatalogueTables& catalogue, int32_t type);
// The fixture tag of the first entry of the type; 2 when there is none.
int32_t getLeObjectUDataByUid(const CatalogueTables& catalogue, int32_t type);
int32_t getVisibleObjectsCount(const CatalogueTables& catalogue);
// Whether the editor may place one more element of the entry's type.
bool canPlaceLeObject(const le_object& entry);

// Types whose template is dynamic, and the fixed depth some types take (0
// for the others).
bool isDynamicTemplateType(int32_t type);
float templateDepthShift(int32_t type);

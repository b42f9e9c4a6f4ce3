/*
 * Holds the table of placeable props and copies it, with the loaded models, into the catalogue
 * arrays inside GameData. registerLeObjects walks the rows in order, picks a model file for the
 * device, and lets addLeObject fill the next slot; partway through it also loads the start and
 * finish markers. The lookups then search the filled slots by type or by position among the
 * visible ones. Model loading goes through replaceable callbacks, and loadPodToElement is the one
 * that must be set.
 */
#include "world/PropCatalogue.h"

#include "state/GameData.h"
#include "world/ElementTemplate.h"
#include "xt/base/Log.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <memory>

namespace
{

// Columns are type, visible, model, low model, name, fixture tag, texture changeable and maximum
// count. Row order matters: it fixes the slot order, the position among visible entries and the
// point where the markers load. The array size must match the number of rows, since surplus rows
// would be zero-filled with a null model.
constexpr std::array<PropCatalogueRow, 49> kRows{{
    {2, false, "le_box_02.pod", nullptr, "tiny box deprecated", 2, true, 0},
    {1, false, "le_box_01.pod", nullptr, "small box", 2, true, 0},
    {3, false, "le_box_03.pod", nullptr, "medium box", 2, true, 0},
    {26, false, "le_box_04.pod", nullptr, "tiny box", 2, true, 0},
    {4, false, "le_plank_01.pod", nullptr, "long plank", 2, true, 0},
    {24, false, "le_plank_02.pod", nullptr, "very long plank", 2, true, 0},
    {5, false, "le_ramp_01.pod", nullptr, "thin ramp 45", 2, true, 0},
    {23, false, "le_ramp_04.pod", nullptr, "thin ramp 22.5", 2, true, 0},
    {6, false, "le_triangle_01.pod", nullptr, "triangle", 2, true, 0},
    {12, false, "le_corner_01.pod", nullptr, "corner", 2, true, 0},
    {14, false, "le_ramp_03.pod", nullptr, "mild ramp", 2, true, 0},
    {27, false, "le_backwall_01.pod", nullptr, "backwall", 11, true, 0},
    {20, false, "le_box_01.pod", nullptr, "small box (dynamic)", 10, true, 0},
    {21, false, "le_plank_01.pod", nullptr, "long plank (dynamic)", 10, true, 0},
    {22, false, "le_plank_02.pod", nullptr, "very long plank", 10, true, 0},
    {53, false, "le_box_11.pod", nullptr, "normal box (dynamic)", 10, true, 0},
    {54, false, "le_plank_10.pod", nullptr, "long plank (dynamic)", 10, true, 0},
    {55, false, "le_plank_11.pod", nullptr, "very long plank", 10, true, 0},
    {40, true, "le_box_10.pod", nullptr, "square box", 2, true, 0},
    {41, true, "le_box_11.pod", nullptr, "normal box", 2, true, 0},
    {42, true, "le_box_12.pod", nullptr, "tall box", 2, true, 0},
    {43, true, "le_box_13.pod", nullptr, "tiny box", 2, true, 0},
    {44, true, "le_plank_10.pod", nullptr, "long plank", 2, true, 0},
    {45, true, "le_plank_11.pod", nullptr, "very long plank", 2, true, 0},
    {46, true, "le_ramp_10.pod", nullptr, "ramp 22.5", 2, true, 0},
    {47, true, "le_ramp_11.pod", nullptr, "ramp 45", 2, true, 0},
    {48, true, "le_ramp_12.pod", nullptr, "ramp 90", 2, true, 0},
    {49, true, "le_ramp_13.pod", nullptr, "mild ramp", 2, true, 0},
    {9, true, "le_ramp_02.pod", nullptr, "wide ramp", 2, true, 0},
    {50, true, "le_triangle_10.pod", nullptr, "triangle", 2, true, 0},
    {51, true, "le_corner_10.pod", nullptr, "corner", 2, true, 0},
    {29, false, "le_tavern_n.pod", nullptr, "tavern", 2, false, 0},
    {10, true, "le_barrel_01.pod", nullptr, "explosive barrel", 3, false, 0},
    {28, true, "le_bomb_01.pod", "le_bomb_01_low.pod", "explosive bomb", 12, false, 0},
    {56, true, "le_pumpkin_01.pod", "le_pumpkin_01_lowpoly.pod", "destructible pumpkin", 13, false, 0},
    {57, true, "le_bombkin_01.pod", "le_bombkin_01_lowpoly.pod", "destructible pumpkin", 14, false, 0},
    {30, true, "le_sheep_01.pod", "le_sheep_01_lowpoly.pod", "sheep 1", 10, false, 10},
    {32, true, "le_moose.pod", nullptr, "moose", 10, false, 1},
    {11, true, "le_checkpoint_animated_01.pod", nullptr, "checkpoint", 6, false, 25},
    {58, true, "le_checkpoint_animated_02.pod", nullptr, "checkpoint for Raruvur", 6, false, 25},
    {15, true, "le_coin_gold_lowpoly.pod", nullptr, "gold coin", 7, false, 0},
    {17, true, "le_jetpack_01.pod", nullptr, "jet-pack", 9, false, 0},
    {16, true, "le_sign.pod", nullptr, "sign", 8, true, 0},
    {25, true, "le_pillar_01.pod", nullptr, "pillar", 11, false, 0},
    {52, true, "le_backwall_10.pod", nullptr, "backwall", 11, true, 0},
    {31, true, "le_stool_01_n.pod", "le_stool_01_lowpoly_n.pod", "stool 1", 10, false, 10},
    {59, false, "le_goldenkostrel.pod", nullptr, "golden kostrel", 16, false, 0},
    {60, true, "le_giantpumpkin_01.pod", nullptr, "big round pumpkin", 10, false, 10},
    {61, false, "le_tube_01_n.pod", nullptr, "big round tube", 10, false, 3},
}};

constexpr const char* kModelFolder = "Constant/";
constexpr const char* kStartModel = "Constant/le_start.pod";
constexpr const char* kFinishModel = "Constant/le_finish_02.pod";

int32_t registered(const CatalogueTables& catalogue)
{
    // Keeps a damaged count from sending the lookups outside the array: -1 is read as 0, and too
    // large a count as the capacity.
    return std::min(std::max(catalogue.le_objects_count, 0), CatalogueTables::kLeObjectCapacity);
}

myElement* newTemplate(const PropModelLoaders& loaders, const char* path)
{
    // The caller owns the returned element; registerLeObjects keeps it in GameData and deletes it
    // when it loads a replacement.
    return new myElement(loaders.loadPodToElement(path));
}

} // namespace

std::span<const PropCatalogueRow> propCatalogueRows()
{
    return kRows;
}

PropModelLoaders podModelLoaders(const EngineContext& engine)
{
    PropModelLoaders loaders;
    // The engine is captured by reference and must outlive the returned loaders. The two optional
    // callbacks stay empty, so registration skips them.
    loaders.loadPodToElement = [&engine](const std::string& path)
    {
        // The loader's raw pointer is owned here: its content is moved out and the emptied element
        // is freed on return.
        const std::unique_ptr<myElement> e(loadPodToElement(engine, path.c_str()));
        return std::move(*e);
    };
    return loaders;
}

std::string propModelPath(const PropCatalogueRow& row, bool iPad, bool iRetina)
{
    // The low model is taken only when there is one and the device is neither iPad nor retina:
    // type 28 then gets le_bomb_01_low.pod, otherwise le_bomb_01.pod. Rows without a low model use
    // the full one everywhere.
    const char* file = (row.lowModel != nullptr && !iPad && !iRetina) ? row.lowModel : row.model;
    return std::string(kModelFolder) + file;
}

bool isDynamicTemplateType(int32_t type)
{
    // These are exactly the types whose rows carry tag 10, 12, 13 or 14. A new dynamic row needs
    // its type added here too, or isDynamicKind treats it as fixed unless its texture says
    // otherwise.
    switch (type)
    {
    case 20:
    case 21:
    case 22:
    case 28:
    case 30:
    case 31:
    case 32:
    case 53:
    case 54:
    case 55:
    case 56:
    case 57:
    case 60:
    case 61:
        return true;
    default:
        return false;
    }
}

float templateDepthShift(int32_t type)
{
    switch (type)
    {
    case 11:
    case 58:
        return -60.0f; // checkpoints
    case 16:
        return -70.0f; // sign
    case 52:
        return -65.0f; // backwall
    default:
        return 0.0f;
    }
}

void addLeObject(CatalogueTables& catalogue, const PropModelLoaders& loaders, int32_t type, bool visible,
                 const std::string& modelPath, const std::string& name, int32_t userData,
                 bool canChangeTexture, int32_t maxCount)
{
    // Calling an empty std::function throws, so the model loader is required, unlike the callback
    // tested below.
    assert(loaders.loadPodToElement);
    if (catalogue.le_objects_count < 0 || catalogue.le_objects_count >= CatalogueTables::kLeObjectCapacity)
    {
        xt::logPrintf("[ERROR] addLeObject: the catalogue is full; type %d not registered.\n", type);
        return;
    }
    le_object& e = catalogue.le_objects[catalogue.le_objects_count];
    e.uid = type;
    if (loaders.addLeObject)
    {
        loaders.addLeObject(type, modelPath);
    }
    e.element = loaders.loadPodToElement(modelPath);
    e.element.can_change_texture = canChangeTexture;
    if (isDynamicTemplateType(type))
    {
        // Only ever switched on here; for other types the flag stays as the loader delivered it.
        e.element.dynamic = true;
    }
    // Added to the depth the model was loaded with: a sign loaded at z = 5 ends at -65.
    e.element.translation.z += templateDepthShift(type);
    e.icon.clear();
    e.texture_id = 0;
    e.name = name;
    // The tag goes into the catalogue entry, not into the element's own user_data.
    e.user_data = userData;
    e.visible = visible;
    e.max_count = maxCount;
    e.current_count = 0;
    // Counted last, so the lookups do not see a slot before it is filled, even if loading throws.
    ++catalogue.le_objects_count;
}

void registerLeObjects(GameData& g, const PropModelLoaders& loaders)
{
    int row = 0;
    // The count is not reset here: on a catalogue that already holds entries the rows are appended
    // behind them, and lookups by type still find the older ones.
    for (const PropCatalogueRow& r : kRows)
    {
        // row is the number of rows registered so far, so the markers load once, just before the
        // row with this index.
        if (row == kRowsBeforeMarkers)
        {
            if (loaders.loadStartFinish)
            {
                loaders.loadStartFinish();
            }
            // Deleting null is harmless on the first run; on a later one, pointers to the old
            // marker templates become invalid.
            delete g.le_start;
            g.le_start = newTemplate(loaders, kStartModel);
            delete g.le_finish;
            g.le_finish = newTemplate(loaders, kFinishModel);
        }
        // The row's tag becomes the entry's user_data, which getLeObjectUDataByUid hands out
        // later.
        addLeObject(g, loaders, r.type, r.visible, propModelPath(r, g.iPad, g.iRetina), r.name, r.tag,
                    r.canChangeTexture, r.maxCount);
        ++row;
    }
}

le_object getVisibleLeObject(const CatalogueTables& catalogue, int32_t n)
{
    const int32_t count = registered(catalogue);
    int32_t seen = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        if (!catalogue.le_objects[i].visible)
        {
            continue;
        }
        // n counts visible entries only. After one registration into an empty catalogue, the first
        // 18 rows are hidden, so n = 0 gives slot 18, type 40.
        if (seen == n)
        {
            return catalogue.le_objects[i];
        }
        ++seen;
    }
    // With no visible entry number n, n is used as a plain slot index, hidden or not; the check
    // against the capacity keeps it inside the array. A negative n matches nothing and ends in the
    // default entry below.
    if (n >= 0 && n < CatalogueTables::kLeObjectCapacity)
    {
        return catalogue.le_objects[n];
    }
    return le_object{};
}

const myElement* getLeObjectElementByUid(const CatalogueTables& catalogue, int32_t type)
{
    const int32_t count = registered(catalogue);
    for (int32_t i = 0; i < count; ++i)
    {
        if (catalogue.le_objects[i].uid == type)
        {
            // The pointer leads into the catalogue itself, so it shows later changes to the slot
            // and must not be freed. With duplicate types the first slot wins.
            return &catalogue.le_objects[i].element;
        }
    }
    return nullptr;
}

int32_t getLeObjectUDataByUid(const CatalogueTables& catalogue, int32_t type)
{
    const int32_t count = registered(catalogue);
    for (int32_t i = 0; i < count; ++i)
    {
        if (catalogue.le_objects[i].uid == type)
        {
            return catalogue.le_objects[i].user_data;
        }
    }
    // An unknown type counts as solid: 2 is kTagSolid, which tagData also falls back to.
    return 2;
}

int32_t getVisibleObjectsCount(const CatalogueTables& catalogue)
{
    const int32_t count = registered(catalogue);
    int32_t visible = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        // The full table gives 28 visible entries out of 49.
        visible += catalogue.le_objects[i].visible ? 1 : 0;
    }
    return visible;
}

bool canPlaceLeObject(const le_object& entry)
{
    // A maximum of 0 means no limit. With 25, as for checkpoints, a count of 24 still allows one
    // more and 25 does not; a negative maximum allows none.
    return entry.max_count == 0 || (entry.max_count >= 1 && entry.current_count < entry.max_count);
}

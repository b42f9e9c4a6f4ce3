/*
 * Turns each row of level parameters into a saved level file by building the level inside the
 * game's global GameData and serialising that state. For each level the plan comes from planLevel,
 * its props become heap elements copied from catalogue templates, the level fields are filled in,
 * and the dictionary made from all this is formatted as text. Since every level passes through the
 * same element table, levels are built one after another, with the table cleared before and after
 * each.
 */
#include "tools/levels/LevelGenerator.h"

#include "state/EngineContext.h"
#include "state/GameData.h"
#include "sys/PropertyListXml.h"
#include "tools/levels/LevelParameters.h"
#include "tools/levels/TrackBuilder.h"
#include "world/BuiltinLevels.h"
#include "world/LevelFile.h"
#include "world/PropCatalogue.h"

#include <cmath>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace levelgen
{

namespace
{

// Positions in half render units, angles and metres in steps a float holds
// exactly, so the files stay short and read back as written.
float quantised(float v, float steps)
{
    // Steps are powers of two, so the rounded quotient has a short exact binary form: 15.3 in
    // 64ths becomes 979 / 64 = 15.296875.
    return std::round(v * steps) / steps;
}
float renderUnits(float metres)
{
    // 1.234 m is 123.4 units, which rounds to 123.5.
    return quantised(metres * 100.0f, 2.0f);
}

// Templates without models: the generator needs only the types and their
// "le_" names, which decide what the writer saves.
void registerCatalogue(GameData& g)
{
    if (g.le_objects_count > 0)
        return;
    PropModelLoaders loaders;
    // Loads nothing from disk: "a/le_box.pod" yields an element named "le_box", and a path without
    // a slash or dot is used whole.
    loaders.loadPodToElement = [](const std::string& path)
    {
        myElement e;
        const size_t slash = path.rfind('/');
        const std::string file = path.substr(slash == std::string::npos ? 0 : slash + 1);
        e.name = file.substr(0, file.rfind('.'));
        return e;
    };
    registerLeObjects(g, loaders);
}

void placeElement(GameData& g, const PlacedProp& p, int32_t luid)
{
    const myElement* templ = p.type == type::kStart    ? g.le_start
                             : p.type == type::kFinish ? g.le_finish
                                                       : getLeObjectElementByUid(g, p.type);
    if (!templ)
        throw std::runtime_error("level " + std::to_string(luid) + ": type " + std::to_string(p.type) +
                                 " is not in the prop catalogue");
    // The limit is asked for before each placement, so it takes account of the elements already
    // added for this level.
    for (int32_t i = 0; i < g.le_objects_count; ++i)
        if (g.le_objects[i].uid == p.type && !canPlaceLeObject(g.le_objects[i]))
            throw std::runtime_error("level " + std::to_string(luid) + ": too many elements of type " +
                                     std::to_string(p.type));
    // Copying the template keeps its name, depth and other defaults; only what the plan decides is
    // overwritten.
    auto* e = new myElement(*templ);
    e->type = p.type;
    e->translation = {renderUnits(p.x), renderUnits(p.y), templ->translation.z};
    e->angle = quantised(p.angle, 64.0f);
    e->texture_id = p.texture;
    e->mirrored = p.mirrored;
    // Zero means the table did not take the element, so it is still owned here and must be freed
    // before throwing.
    if (g.addElement(e) == 0)
    {
        delete e;
        throw std::runtime_error("level " + std::to_string(luid) + ": the element table is full");
    }
}

} // namespace

std::string builtinLevelText(const LevelParameters& level, const BuiltinLevel& entry)
{
    GameData& g = GameData::instance();
    registerCatalogue(g);
    // Elements left from an earlier level would otherwise be saved into this one.
    g.clearElements();

    const LevelPlan plan = planLevel(level);
    if (plan.props.size() >= 1000)
        throw std::runtime_error("level " + std::to_string(level.luid) + " has too many props");
    for (const PlacedProp& p : plan.props)
        placeElement(g, p, level.luid);

    // Start and finish stay in metres, unlike the elements' translations, which are in render
    // units.
    g.level_start = {quantised(plan.startX, 64.0f), quantised(plan.startY, 64.0f)};
    g.level_start_angle = 0.0f;
    g.level_finish = {quantised(plan.finishX, 64.0f), quantised(plan.finishY, 64.0f)};
    g.level_theme = level.theme;
    g.levelDifficulty = entry.difficulty;
    g.levelWeather = 0;
    g.levelName = entry.title;
    g.editlevel_creator = "Zandrel";
    g.editlevel_editor = "Zandrel";
    g.actual_les = -1; // no save slot: "best_time" is written as no time

    // The light direction every level load sets.
    auto engine = std::make_unique<EngineContext>();
    engine->lightDirection[0] = -0.042525f;
    engine->lightDirection[1] = -0.990755f;
    engine->lightDirection[2] = 0.128824f;
    std::string text = sys::formatPropertyList(makeLevelDictionary(g, *engine));
    g.clearElements();
    return text;
}

int32_t writeBuiltinLevels(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    const auto levels = levelParameters();
    const auto entries = builtinLevels();
    if (levels.size() != entries.size())
        throw std::runtime_error("the level parameter table does not list every built-in level");
    int32_t written = 0;
    for (size_t k = 0; k < levels.size(); ++k)
    {
        // Rows are paired by index alone, so a swapped row would put one level's track under
        // another's title and file name.
        if (levels[k].luid != entries[k].luid)
            throw std::runtime_error("level parameters out of order at level " +
                                     std::to_string(entries[k].luid));
        const std::string path = (folder / entries[k].fileName).string();
        const std::string text = builtinLevelText(levels[k], entries[k]);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(text.data(), std::streamsize(text.size()));
        // A failed open also ends here, because the stream stays in its failed state through the
        // write.
        if (!out.flush())
            throw std::runtime_error("cannot write " + path);
        ++written;
    }
    return written;
}

} // namespace levelgen

/*
 * Turns a property-list dictionary into the loaded level in two stages. The first only reads the
 * game state: it coerces the numbers, groups the element keys by index, builds elements from their
 * templates and collects everything in a PendingLevel, so a refused file can simply be dropped.
 * Once versions, numbers and table room have been checked, commit moves the result into GameData,
 * adds missing markers, and sets gravity and light. The file loader wraps this path, while the
 * small text readers and saveLevelCreator work on the file alone.
 */
#include "world/LevelFile.h"

#include "physics/Box2dAdapter.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "state/Random.h"
#include "sys/PropertyListXml.h"
#include "world/LevelPackage.h"
#include "world/PropCatalogue.h"
#include "xt/base/Log.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace
{
// The blocks 40 to 51 come loose in their fifth material.
bool loosenedByTexture(int32_t type, int32_t texture)
{
    return texture == 4 && type >= 40 && type <= 51;
}
} // namespace

// A placed element made from its type's template; the outline turns into the
// physics frame, each template point (x, y) becoming (-y, -x).
std::unique_ptr<myElement> placeElement(const myElement& tpl, int32_t type, float x, float y, float angle,
                                        int32_t texture, bool mirrored, int32_t tag)
{
    auto e = std::make_unique<myElement>();
    e->translation = {x, y, tpl.translation.z};
    e->mesh = tpl.mesh;
    e->material_id = tpl.material_id;
    e->bs_center = tpl.bs_center;
    e->bs_radius = tpl.bs_radius;
    e->tri_count = tpl.tri_count;
    e->name = tpl.name;
    e->can_change_texture = tpl.can_change_texture;
    e->vbo_index = tpl.vbo_index;
    e->ibo_index = tpl.ibo_index;
    e->exploded = tpl.exploded;
    e->removed = tpl.removed;
    e->to_remove = tpl.to_remove;
    e->remove_timer = tpl.remove_timer;
    e->texture_id = texture;
    e->mirrored = mirrored;
    e->type = type;
    e->angle = angle;
    e->user_data = tag;
    e->dynamic = tpl.dynamic || loosenedByTexture(type, texture);

    // The stored count is not taken on trust: a segment is four floats, so a template claiming 10
    // segments with 12 floats gives 3, and a negative count gives none.
    const int32_t segments = std::clamp(tpl.edge_count, 0, int32_t(tpl.edge.size() / 4));
    e->edge_count = segments;
    e->initEdge(segments * 4);
    for (int32_t k = 0; k < segments; ++k)
    {
        // A segment holds both its end points as x, y, x, y. One from (1, 2) to (3, 4) becomes
        // (-2, -1) to (-4, -3).
        const float* s = &tpl.edge[size_t(k) * 4];
        e->setEdge(k, -s[1], -s[0], -s[3], -s[2]);
    }
    return e;
}

namespace
{

constexpr int32_t kStartMarker = 7;
constexpr int32_t kFinishMarker = 8;
constexpr int32_t kCheckpoint = 11;
constexpr int32_t kCoin = 15;
constexpr int32_t kSign = 16;
constexpr int32_t kPumpkin = 56;
constexpr int32_t kRaruvurCheckpoint = 58;
constexpr int32_t kGoldenMascot = 59;
// Texture variants: five materials, and 25 faces of the sign.
constexpr int32_t kLastMaterial = 4;
constexpr int32_t kLastSignFace = 24;
constexpr int32_t kLastTheme = 5;

// A leading number of a text, as a numeric string reads: "12.5 m" is 12.5,
// "abc" is 0.
double numberInText(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n'))
        s.remove_prefix(1);
    // The sign is taken off by hand because from_chars doesn't accept a leading plus.
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-'))
    {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    double v = 0.0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // An end pointer that hasn't moved means no number was found. An out-of-range result is let
    // through here, since from_chars leaves v untouched and the next step has to replace it:
    // "1e999" becomes infinity and the file is refused rather than read as 0.
    if (end == s.data() || (ec != std::errc() && ec != std::errc::result_out_of_range))
        return 0.0;
    if (ec == std::errc::result_out_of_range)
        v = HUGE_VAL; // refused below as not finite
    return negative ? -v : v;
}

// A value as text: strings as they are, numbers in decimal, anything else empty.
std::string textOf(const sys::PlistValue& v)
{
    switch (v.kind())
    {
    case sys::PlistValue::Kind::String:
        return std::string(v.asString());
    case sys::PlistValue::Kind::Integer:
    case sys::PlistValue::Kind::Bool:
        return std::to_string(v.asInteger());
    case sys::PlistValue::Kind::Real:
    {
        char buf[32];
        // Six significant digits are kept, so 0.1234567 reads as "0.123457".
        std::snprintf(buf, sizeof buf, "%g", v.asReal());
        return buf;
    }
    default:
        return {};
    }
}

// The numbers of one level dictionary, coerced as the file format says: any
// number kind or a numeric string converts, anything else and a missing key
// read 0. A value that is not finite, or an integer outside int32, marks the
// whole file bad.
class LevelValues
{
  public:
    explicit LevelValues(const sys::PlistValue& dict) : m_dict(dict) {}

    bool bad() const { return m_bad; }

    int32_t integer(std::string_view key) { return integer(m_dict.find(key)); }
    float real(std::string_view key) { return real(m_dict.find(key)); }

    int32_t integer(const sys::PlistValue* v)
    {
        if (!v)
            return 0;
        if (v->kind() == sys::PlistValue::Kind::Integer)
        {
            // Tested at 64 bits before the cast, so 3000000000 marks the file bad instead of
            // wrapping to a negative number.
            const int64_t i = v->asInteger();
            if (i < INT32_MIN || i > INT32_MAX)
                m_bad = true;
            return m_bad ? 0 : int32_t(i);
        }
        // Truncation goes toward zero and comes before the range test: 12.9 reads 12, -0.5 reads 0
        // and 2147483647.5 still fits. The test must precede the cast, as converting a double
        // outside int32 is undefined.
        const double d = std::trunc(number(*v));
        if (!std::isfinite(d) || d < double(INT32_MIN) || d > double(INT32_MAX))
            m_bad = true;
        return m_bad ? 0 : int32_t(d);
    }

    float real(const sys::PlistValue* v)
    {
        if (!v)
            return 0.0f;
        // The check follows the narrowing to float, so a finite double that float can't hold, such
        // as 1e39, is refused too.
        const float f = float(number(*v));
        if (!std::isfinite(f))
            m_bad = true;
        return m_bad ? 0.0f : f;
    }

    // A missing key gives nullopt, while a value that is neither text nor number gives an empty
    // string. The creator depends on that difference.
    std::optional<std::string> text(std::string_view key) const
    {
        const sys::PlistValue* v = m_dict.find(key);
        if (!v)
            return std::nullopt;
        return textOf(*v);
    }

  private:
    static double number(const sys::PlistValue& v)
    {
        if (v.kind() == sys::PlistValue::Kind::String)
            return numberInText(v.asString());
        return v.asReal();
    }

    // Held by reference, so the dictionary must outlive this object.
    const sys::PlistValue& m_dict;
    // Never reset: after one bad value the number readers return 0, and a single bad() after a
    // batch of reads covers the whole batch.
    bool m_bad = false;
};

// Every real of the file must be finite, whether the reader uses the key or not.
bool allRealsFinite(const sys::PlistValue& dict)
{
    // Needs a dictionary, which the caller has checked. Numeric strings are not looked at here;
    // they are caught by LevelValues when they are read.
    for (const auto& [key, v] : *dict.dictionaryEntries())
        if (v.kind() == sys::PlistValue::Kind::Real && !std::isfinite(v.asReal()))
            return false;
    return true;
}

// The six keys of one element group "%d_type", "%d_x", ...; null where absent.
struct ElementGroup
{
    // The pointers lead into the dictionary being read, so a group is valid only as long as that
    // is.
    int32_t index = 0;
    const sys::PlistValue* type = nullptr;
    const sys::PlistValue* x = nullptr;
    const sys::PlistValue* y = nullptr;
    const sys::PlistValue* a = nullptr;
    const sys::PlistValue* t = nullptr;
    const sys::PlistValue* m = nullptr;
};

// The group number of a key "<i>_<field>" as "%d" writes it, or -1.
int32_t groupIndex(std::string_view key, std::string_view& field)
{
    // "12_x" gives 12 with field "x"; "level_start_x" gives -1 because its first part is no
    // number. A leading zero as in "07_x" is refused, so two spellings can't name the same group.
    // On -1 the field is left as it was.
    const size_t sep = key.find('_');
    if (sep == 0 || sep == std::string_view::npos || (sep > 1 && key.front() == '0'))
        return -1;
    int32_t i = -1;
    const auto [end, ec] = std::from_chars(key.data(), key.data() + sep, i);
    if (ec != std::errc() || end != key.data() + sep || i < 0)
        return -1;
    field = key.substr(sep + 1);
    return i;
}

// The groups below count that have a type, ascending. One walk over the keys
// that are there (a group's keys stand together in key order), so neither a
// huge count nor the number of lookups drives the reading; a group without a
// type would read type 0, which is skipped anyway.
std::vector<ElementGroup> elementGroups(const sys::PlistValue& dict, int32_t count)
{
    std::vector<ElementGroup> groups;
    for (const auto& [key, v] : *dict.dictionaryEntries())
    {
        std::string_view field;
        const int32_t i = groupIndex(key, field);
        if (i < 0 || i >= count)
            continue;
        // A change of index starts a new group, which relies on the keys of one index following
        // each other. An unknown field, as in "3_foo", also starts one, but without a type it is
        // dropped after the walk.
        if (groups.empty() || groups.back().index != i)
            groups.push_back({i});
        ElementGroup& group = groups.back();
        const sys::PlistValue** slot = field == "type" ? &group.type
                                       : field == "x"  ? &group.x
                                       : field == "y"  ? &group.y
                                       : field == "a"  ? &group.a
                                       : field == "t"  ? &group.t
                                       : field == "m"  ? &group.m
                                                       : nullptr;
        if (slot)
            *slot = &v;
    }
    std::erase_if(groups, [](const ElementGroup& e) { return !e.type; });
    // Text order is not number order: "10_a" comes before "1_a" because '0' sorts before '_'.
    // Sorting by index brings the elements back into the order they were numbered in.
    std::sort(groups.begin(), groups.end(),
              [](const ElementGroup& l, const ElementGroup& r) { return l.index < r.index; });
    return groups;
}

// What a file gives before it is committed to the game state.
struct PendingGate
{
    point position;
    float angle = 0.0f;
    // The uid isn't known until commit adds the element, so the gate remembers a position in the
    // list instead.
    size_t element = 0; // index into PendingLevel::elements
    int32_t type = 0;
};

// Owns its elements until commit releases them, so returning early from a refused file frees them
// all.
struct PendingLevel
{
    point start;
    point finish;
    float startAngle = 0.0f;
    float finishAngle = 0.0f;
    int32_t theme = 0;
    int32_t difficulty = 0;
    int32_t weather = 0;
    std::string name;
    // Empty when the file has no such key, and commit then keeps the creator already in the game
    // state.
    std::optional<std::string> creator;
    int32_t coins = 0;
    int32_t pumpkins = 0;
    std::optional<point> camera;
    bool sawStart = false;
    bool sawFinish = false;
    std::vector<std::unique_ptr<myElement>> elements;
    std::vector<PendingGate> gates;
};

// A start or finish marker the file did not have.
std::unique_ptr<myElement> syntheticMarker(const myElement* tpl, int32_t type, float x, float y, int32_t tag)
{
    // Stands in when the marker has no template, so the level still gets an element of the right
    // type, only with default fields.
    const myElement empty;
    auto e = placeElement(tpl ? *tpl : empty, type, x, y, 0.0f, tpl ? tpl->texture_id : 0, false, tag);
    e->edge_count = 0;
    e->edge.clear();
    e->dynamic = tpl ? tpl->dynamic : false;
    return e;
}

// Reads every element group into pending; false when the file is refused.
bool readElements(const GameData& g, LevelValues& values, const sys::PlistValue& dict, PendingLevel& pending)
{
    // A negative or unusable count yields no groups. In the unusable case this function still
    // returns true, and the caller's second bad() test refuses the file.
    const int32_t count = values.integer("elements_count");
    for (const ElementGroup& group : elementGroups(dict, count))
    {
        const int32_t t = values.integer(group.type);
        if (values.bad())
            return false;
        if (t == kPumpkin)
            ++pending.pumpkins;
        if (t == kCoin)
            ++pending.coins;
        // The two markers have templates of their own, outside the catalogue lookup. An element
        // whose type has no template is skipped without refusing the file.
        const myElement* tpl = t == kStartMarker    ? g.le_start
                               : t == kFinishMarker ? g.le_finish
                                                    : getLeObjectElementByUid(g, t);
        if (!tpl)
            continue;
        pending.sawStart |= t == kStartMarker;
        pending.sawFinish |= t == kFinishMarker;

        const float x = values.real(group.x);
        const float y = values.real(group.y);
        const float a = values.real(group.a);
        const int32_t fileTexture = values.integer(group.t);
        // An out-of-range variant is brought to the nearest valid one: 30 becomes 24 on a sign and
        // 4 on anything else.
        const int32_t texture = std::clamp(fileTexture, 0, t == kSign ? kLastSignFace : kLastMaterial);
        const bool mirrored = values.integer(group.m) != 0;
        if (values.bad())
            return false;
        // Element positions are in hundredths of a level unit, so a start marker at x 250 puts the
        // camera at 2.5.
        if (t == kStartMarker)
            pending.camera = point{0.01 * x, 0.01 * y};

        // The editor takes both checkpoint types. In a ride, player_checkpoints 0 takes only type
        // 11, 1 takes both, and any other value takes type 11 only if the level keeps it. The
        // mascot depends on its unlock alone, in the editor too. What is left out here uses no
        // table space.
        bool add = true;
        if (t == kCheckpoint)
            add = g.le_can_edit || g.player_checkpoints == 0 || g.player_checkpoints == 1 ||
                  g.actualLevelKeepsCheckpointsInModeTwo();
        else if (t == kRaruvurCheckpoint)
            add = g.le_can_edit || g.player_checkpoints == 1;
        else if (t == kGoldenMascot)
            add = !g.isActualGoldenKostrelUnlocked();
        if (!add)
            continue;

        pending.elements.push_back(
            placeElement(*tpl, t, x, y, a, texture, mirrored, getLeObjectUDataByUid(g, t)));
        // Only a file's own variant 4 loosens a block; 7 drawn as 4 stays put.
        pending.elements.back()->dynamic = tpl->dynamic || loosenedByTexture(t, fileTexture);
        if (t == kCheckpoint || t == kRaruvurCheckpoint)
        {
            pending.gates.push_back({point{0.01 * x, 0.01 * y}, a, pending.elements.size() - 1, t});
            // Tested after the push, so exactly the capacity passes and one more refuses the file.
            // The element limit below works the same way.
            if (pending.gates.size() > size_t(CheckpointTables::kCheckpointCapacity))
                return false;
        }
        if (pending.elements.size() > size_t(ElementTables::kElementCapacity))
            return false;
    }
    return true;
}

void applyThemeGravity(GameData& g)
{
    // Gravity pulls along negative x in the physics world, at 3.0 for theme 5 and 9.81 for the
    // others. Without a world nothing is set.
    if (g.myWorld)
        g.myWorld->SetGravity(g.level_theme == 5 ? b2Vec2(-3.0f, 0.0f) : b2Vec2(-9.81f, 0.0f));
}

// Nothing in here can refuse the level any more, so the caller must have checked the room in both
// tables, including that for markers added below.
void commit(GameData& g, EngineContext& engine, PendingLevel& p)
{
    g.level_start = p.start;
    g.level_start_angle = p.startAngle;
    g.level_finish = p.finish;
    g.level_finish_angle = p.finishAngle;
    // Start and finish must not coincide. A file without any of their position keys reads (0, 0)
    // for both, and its finish moves to (0, 10).
    if (g.level_finish.x == g.level_start.x && g.level_finish.y == g.level_start.y)
        g.level_finish = {g.level_start.x, g.level_start.y + 10.0};
    g.level_theme = p.theme;
    g.levelDifficulty = p.difficulty;
    g.levelWeather = p.weather;
    applyThemeGravity(g);
    g.levelName = std::move(p.name);
    if (p.creator)
        g.editlevel_creator = std::move(*p.creator);
    if (g.le_can_edit)
        g.actual_level_name = g.levelName;
    g.race_all_coins_count = p.coins;
    g.race_all_pumpkins_count = p.pumpkins;
    if (p.camera)
        g.le_cam_pos = *p.camera;

    // All elements go in before the first gate, because addCheckpoint needs the uid that
    // addElement returned for the gate's element. release() gives up ownership, so the pending
    // list no longer frees them.
    std::vector<int32_t> uids(p.elements.size());
    for (size_t i = 0; i < p.elements.size(); ++i)
        uids[i] = g.addElement(p.elements[i].release());
    for (const PendingGate& gate : p.gates)
        g.addCheckpoint(gate.position, gate.angle, uids[gate.element], gate.type);

    // Without a start marker the start keys of the file are overridden by the origin, to agree
    // with the marker placed there.
    if (!p.sawStart)
    {
        g.level_start = {0.0, 0.0};
        g.addElement(syntheticMarker(g.le_start, kStartMarker, 0.0f, 0.0f, 4).release());
    }
    if (!p.sawFinish)
    {
        // Comes after the start is settled, since it is measured from it: a start at (0, 0) gives
        // a finish at (5, 0) and a marker at x 500, in hundredths.
        g.level_finish = {g.level_start.x + 5.0, g.level_start.y};
        g.addElement(syntheticMarker(g.le_finish, kFinishMarker, float(g.level_finish.x * 100.0),
                                     float(g.level_start.y * 100.0), 5)
                         .release());
    }
    // Left until gates, start and finish have their final values.
    g.recalculateCheckpointsEndPoints(true);

    // Every level is lit from the same direction, whatever its light keys say.
    const float light[3] = {g.deviceIsIphone4S ? -0.242525f : -0.042525f, -0.990755f,
                            g.deviceIsIphone4S ? -0.208824f : 0.128824f};
    std::copy(light, light + 3, engine.defaultLightDirection);
    std::copy(light, light + 3, engine.lightDirection);

    // Drawn anew at each load, true about one time in twenty.
    g.is_skull = rand_FloatRange(0.0f, 1.0f) < 0.05f;
    if (engine.shadowsOn)
        engine.buildShadowCasters = 1;
}

std::string loadLevelText(const std::string& path, std::string_view key)
{
    const std::optional<sys::PlistValue> dict = sys::readPropertyListFile(path, kMaxLevelFileBytes);
    const sys::PlistValue* v = dict ? dict->find(key) : nullptr;
    return v ? textOf(*v) : std::string();
}

} // namespace

int32_t loadLevelDictionary(GameData& g, EngineContext& engine, const sys::PlistValue& level)
{
    g.clearCheckpoints();
    if (!level.isDictionary())
        return kLevelFileUnreadable;
    LevelValues values(level);
    const int32_t version = values.integer("level_editor_version");
    if (values.bad())
        return kLevelFileUnreadable;
    // The unsigned comparison covers both ends at once: -1 becomes 4294967295 and counts as too
    // new. A missing version reads 0 and is accepted.
    if (uint32_t(version) > uint32_t(kLevelEditorVersion))
        return kLevelFileTooNew;
    if (!allRealsFinite(level))
        return kLevelFileUnreadable;

    PendingLevel p;
    p.start = {values.real("level_start_x"), values.real("level_start_y")};
    p.startAngle = values.real("level_start_angle");
    p.finish = {values.real("level_finish_x"), values.real("level_finish_y")};
    p.finishAngle = values.real("level_finish_angle");
    p.theme = std::clamp(values.integer("level_theme"), 0, kLastTheme);
    p.difficulty = values.integer("levelDifficulty");
    p.weather = values.integer("levelWeather");
    p.name = values.text("levelName").value_or(std::string());
    p.creator = values.text("levelCreator");
    // The results are dropped; reading the keys only lets an unusable numeric string among them
    // mark the file bad, which the check on reals above can't see.
    for (const char* key : {"light_dir_x", "light_dir_y", "light_dir_z"})
        values.real(key);
    // bad() is asked again afterwards because readElements can return true with an unusable
    // elements_count.
    if (values.bad() || !readElements(g, values, level, p) || values.bad())
        return kLevelFileUnreadable;
    // Commit adds a marker for each one not seen, so a file with neither needs two more places
    // than it has elements.
    const size_t markers = (p.sawStart ? 0 : 1) + (p.sawFinish ? 0 : 1);
    if (size_t(g.propCount) + p.elements.size() + markers > size_t(ElementTables::kElementCapacity) ||
        size_t(g.checkpoint_count) + p.gates.size() > size_t(CheckpointTables::kCheckpointCapacity))
        return kLevelFileUnreadable;

    commit(g, engine, p);
    return kLevelFileLoaded;
}

int32_t loadLevelFile(GameData& g, EngineContext& engine, const std::string& path)
{
    xt::logPrintf("%s line %d $ [INFO] Loading level %s\n", __func__, __LINE__, path.c_str());
    // Needed here as well, since a missing file returns before loadLevelDictionary does its own
    // clearing.
    g.clearCheckpoints();
    const std::optional<sys::PlistValue> level = sys::readPropertyListFile(path, kMaxLevelFileBytes);
    if (!level || !level->isDictionary())
    {
        xt::logPrintf("%s line %d $ [INFO] Loading level failed, file does not exist!\n", __func__, __LINE__);
        return kLevelFileUnreadable;
    }
    const int32_t result = loadLevelDictionary(g, engine, *level);
    if (result == kLevelFileUnreadable)
        xt::logPrintf("%s line %d $ [INFO] Loading level failed, the file does not fit the level tables\n",
                      __func__, __LINE__);
    return result;
}

std::string loadLevelName(const std::string& path)
{
    return loadLevelText(path, "levelName");
}

std::string loadLevelCreator(const std::string& path)
{
    return loadLevelText(path, "levelCreator");
}

std::string loadLevelEditor(const std::string& path)
{
    return loadLevelText(path, "levelEditor");
}

bool saveLevelCreator(std::string_view creator, const std::string& path)
{
    std::optional<sys::PlistValue> level = sys::readPropertyListFile(path, kMaxLevelFileBytes);
    if (!level || !level->isDictionary())
        return false;
    level->set("levelCreator", sys::PlistValue::string(creator));
    return sys::writePropertyListFile(path, *level);
}

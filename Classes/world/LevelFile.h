#pragma once
// Level files: one property-list dictionary with flat keys ("0_type", "0_x",
// ..., "elements_count", "level_start_x", "levelName", ...), kept as an XML
// property list. The editor's own levels ("level_save_%d.dat" in the documents
// folder), the built-in levels and downloaded levels all use it, and it is
// the file a level package carries.
//
// Downloaded files are outside input: a file whose elements or checkpoints do
// not fit their tables (or a type's placement limit), or that holds a number
// that is not finite, is refused as unreadable and leaves the loaded level as
// it was. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "sys/PropertyList.h"

class GameData;
struct myElement;
struct EngineContext;

// Results of loadLevelFile.
inline constexpr int32_t kLevelFileLoaded = 0;
inline constexpr int32_t kLevelFileUnreadable = -1; // missing, not a dictionary, or refused
inline constexpr int32_t kLevelFileTooNew = -2;     // "level_editor_version" above ours (or negative)

// The format version this editor writes and the newest it reads.
inline constexpr int32_t kLevelEditorVersion = 6;

// "level_save_<id>.dat", ".jpg", ".zip": a save slot's files in the documents folder.
std::string levelSaveFileName(int32_t fileId, std::string_view extension);

// The dictionary of the level held in g: the "le_" elements numbered from 0,
// then the level keys, the light direction taken from engine.
sys::PlistValue makeLevelDictionary(const GameData& g, const EngineContext& engine);

// Writes the level being edited (the save slot at actual_les) to its level
// file, after the thumbnail of the frame just drawn when asked, and then its
// level package when asked. True only when every file asked for was written;
// a thumbnail or package that could not be made is removed rather than left
// stale, so an upload never posts an old one.
bool saveLevel(GameData& g, EngineContext& engine, bool thumbnail, bool package);

// Reads a level file into the level state of g: the element table (which the
// caller has emptied), the checkpoints, start and finish, theme and names.
// kLevelFileLoaded, kLevelFileUnreadable or kLevelFileTooNew. The checkpoints
// are cleared first in every case; on failure nothing else changes.
int32_t loadLevelFile(GameData& g, EngineContext& engine, const std::string& path);
// The same for a dictionary already in memory; not a dictionary is unreadable.
int32_t loadLevelDictionary(GameData& g, EngineContext& engine, const sys::PlistValue& level);

// One key of a level file as text ("levelName", "levelCreator", "levelEditor"):
// empty when the file cannot be read or has no such key. They change nothing.
std::string loadLevelName(const std::string& path);
std::string loadLevelCreator(const std::string& path);
std::string loadLevelEditor(const std::string& path);

// Replaces "levelCreator" of the level file at path, keeping every other key,
// and writes it back atomically. False (and nothing written) when the file is
// not a readable dictionary or the write failed.
bool saveLevelCreator(std::string_view creator, const std::string& path);

// A placed element made from its type's template, as the reader places the
// elements of a file: the template's mesh, material, bounds, name and flags,
// at (x, y) and the template's depth, with the outline turned into the
// physics frame (each template point (x, y) becoming (-y, -x)).
std::unique_ptr<myElement> placeElement(const myElement& tpl, int32_t type, float x, float y, float angle,
                                        int32_t texture, bool mirrored, int32_t tag);

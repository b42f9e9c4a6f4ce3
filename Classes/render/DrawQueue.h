#pragma once
// Draw records and the queues that hold them until a pass is flushed. A
// queue is emptied, never freed, so a steady frame allocates nothing.

#include <cstdint>

#include "xt/base/Array.h"

struct EffectSlot;
struct Light;
namespace xt
{
class DynamicGeometry;
class StaticGeometry;
class Texture;
} // namespace xt

// The layers of the nearest-first order: lower layers go first.
constexpr uint8_t kDrawLayerDefault = 1;

// One queued draw: a whole static geometry, or an index range of the render
// layer's quad geometry.
struct DrawRecord
{
    xt::StaticGeometry* geometry = nullptr;
    xt::DynamicGeometry* quadGeometry = nullptr;
    uint32_t firstIndex = 0xFFFFFFFFu; // both -1 for a whole geometry
    uint32_t indexCount = 0xFFFFFFFFu;
    xt::Texture* texture = nullptr;
    float texScaleOffset[4] = {1, 1, 0, 0}; // scale u, scale v, offset u, offset v
    Light* light = nullptr;                 // null: unlit
    float lightDirection[3] = {};
    xt::Texture* lightCube = nullptr;
    const EffectSlot* effect = nullptr; // null: the effect failed to load, nothing is drawn
    float modelMatrix[16] = {};         // column-major; element 14 is the z translation
    float alpha = 1.0f;
    float color[4] = {1, 1, 1, 1};
    uint8_t layer = kDrawLayerDefault; // see sortNearestFirst
};

class DrawQueue
{
  public:
    // A fresh record at the end of the queue, its index appended to the order.
    DrawRecord& append();

    // Orders the records from the smallest z translation to the largest,
    // keeping the submission order of equal ones (-0 equals +0; NaN goes
    // after every number, or before them when negative).
    void sortByDepth();
    // Layer by layer from the lowest, and within a layer the other way round,
    // nearest (largest z) first, equal ones still in submission order:
    // depth-tested opaque draws then hide what lies behind them before it is
    // shaded. The layers say what a z of the origin alone cannot, for meshes
    // that reach far in depth. At most 2^24 records.
    void sortNearestFirst();

    // Empties the queue and keeps its storage.
    void clear()
    {
        records.count = 0;
        order.count = 0;
    }

    bool empty() const { return records.count == 0; }

    xt::Array<DrawRecord> records;
    xt::Array<uint32_t> order; // record indices in drawing order

  private:
    void sortByKey(bool nearestFirst);
    xt::Array<uint64_t> sortKeys; // scratch of the sorts, kept
};

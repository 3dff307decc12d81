#include "physics/BroadPhaseLayerConfig.h"

#include "host/kit/kit_world.h"

namespace {

const LayerDescription kLayerRows[6] = {
    {2, 29, {1, 1}}, {11, 0, {1, 0}}, {2, 9, {0, 0}}, {1, 5, {0, 1}}, {1, 1, {0, 0}}, {4, 0, {1, 0}},
};

int RowOf(int layer) { return layer < 6 ? layer : 4; }

}  // namespace

bool BroadPhaseLayerConfig::Describe(int layer, LayerDescription* out) const
{
    if (layer < 0 || layer >= kLayerCount)
        return false;
    *out = kLayerRows[RowOf(layer)];
    return true;
}

void BroadPhaseLayerConfig::Apply(kit::Writer& writer) const
{
    // The kit meets two layers when each one's mask holds the other's kind; with the kind of a
    // layer set to its row, the rows' masks (bit k = layer k) say exactly that.
    for (int layer = 0; layer < kLayerCount; ++layer) {
        kit::Layer k;
        k.kind = static_cast<uint8_t>(RowOf(layer));
        k.collideWith = kLayerRows[RowOf(layer)].collideWith;
        k.flags = kLayerRows[RowOf(layer)].flags[0] | kLayerRows[RowOf(layer)].flags[1] << 8;
        writer.SetLayer(layer, k);
    }
}

uint8_t BroadPhaseLayerConfig::Assign(uint64_t owner, uint8_t defaultLayer) const
{
    BodyLayerCallback callback = Callback();
    if (defaultLayer != kDefaultLayer || callback == nullptr)
        return defaultLayer;
    uint32_t layer = kDefaultLayer;
    callback(&owner, &layer);
    return static_cast<uint8_t>(layer & 0xFF);
}

#include "sound/BgmPlayer.h"

void BgmPlayer::SetRequestBit(uint32_t layer, bool on)
{
    if (layer < kLayerCount) {
        m_requests[layer] = on ? (m_requests[layer] | kRequestBit) : (m_requests[layer] & ~kRequestBit);
    }
}

void BgmPlayer::SelectLayer(uint32_t, bool force, float)
{
    int32_t chosen = kNoLayer;
    for (int32_t layer = kLayerCount - 1; layer >= 0; --layer) {
        if ((m_requests[layer] & kRequestBit) != 0) {
            chosen = layer;
            break;
        }
    }
    if (chosen != m_playing || force) {
        m_playing = chosen;
        ++m_switches;
    }
}

void BgmPlayer::ResumeLayer(uint32_t layer, float fade)
{
    SetRequestBit(layer, true);
    SelectLayer(layer, false, fade);
}

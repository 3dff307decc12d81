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

void BgmPlayer::RequestLayerFromRow(uint32_t layer, int32_t row)
{
    if (layer >= kLayerCount) {
        return;
    }
    m_rows[layer] = row;
    SetRequestBit(layer, true);
    SelectLayer(layer, false, 0.0f);
}

void BgmPlayer::SetLayerMusic(uint32_t layer, int32_t musicId, float, int32_t)
{
    if (layer < kLayerCount) {
        m_music[layer] = musicId;
    }
}

void BgmPlayer::ReleaseLayer(uint32_t layer, float fade)
{
    if (layer >= kLayerCount) {
        return;
    }
    m_rows[layer] = 0;
    m_music[layer] = 0;
    SetRequestBit(layer, false);
    SelectLayer(layer, false, fade);
}

#pragma once
// BgmPlayer: the background music of the sound director: twelve music layers, each with a request
// word whose bit 0 marks the layer as wanted; the highest wanted layer plays. Requests and releases
// by gameplay code reselect the playing layer. Embedded in the SoundDirector; main thread only.
#include <cstdint>

class BgmPlayer {
public:
    static constexpr uint32_t kLayerCount = 12;
    static constexpr uint32_t kRequestBit = 1;
    static constexpr int32_t kNoLayer = -1;

    uint32_t GetRequestWord(uint32_t layer) const { return layer < kLayerCount ? m_requests[layer] : 0; }
    void SetRequestBit(uint32_t layer, bool on);
    // Switches playback to the highest requested layer (scanning 11 down to 0; none requested:
    // nothing plays). `force` switches even when that layer plays already.
    void SelectLayer(uint32_t requestedLayer, bool force, float fade);
    // Marks the layer requested again and reselects the playing layer.
    void ResumeLayer(uint32_t layer, float fade);

    // Wants the layer with the music of a row of the player's row table, and reselects.
    void RequestLayerFromRow(uint32_t layer, int32_t row);
    // Sets the music the layer plays (mode 1: from the start).
    void SetLayerMusic(uint32_t layer, int32_t musicId, float fade, int32_t mode);
    // Lets the layer go: not wanted, no row or music; reselects.
    void ReleaseLayer(uint32_t layer, float fade);
    int32_t GetLayerRow(uint32_t layer) const { return layer < kLayerCount ? m_rows[layer] : 0; }
    int32_t GetLayerMusic(uint32_t layer) const { return layer < kLayerCount ? m_music[layer] : 0; }

    int32_t GetPlayingLayer() const { return m_playing; }
    // Layer switches made so far (a forced reselect of the playing layer counts).
    uint32_t GetSwitchCount() const { return m_switches; }

private:
    uint32_t m_requests[kLayerCount] = {};
    int32_t m_rows[kLayerCount] = {};
    int32_t m_music[kLayerCount] = {};
    int32_t m_playing = kNoLayer;
    uint32_t m_switches = 0;
};

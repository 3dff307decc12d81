#pragma once
// ScriptMusicRequests: the script system's arbiter of the music layers that encounters compete
// for. Layers 0, 7 and 8 each keep a queue of up to four requesters ordered by priority (equal
// priorities in arrival order); only the requester at the front reaches the sound director's
// BgmPlayer. Other layers pass straight through. Sub-manager of the ScriptSystem; main thread
// only.
#include <cstdint>

#include "story/ScriptSystem.h"

class BgmPlayer;

// What the queues need of a requester (the battle music controller).
class MusicRequester {
public:
    virtual uint32_t GetMusicPriority() const = 0;
    virtual int32_t GetMusicState() const = 0;
    // Event 6: the requester has become first of a queue.
    virtual void OnBecameFirst() = 0;

protected:
    ~MusicRequester() = default;
};

class ScriptMusicRequests final : public ScriptSubManager {
public:
    static constexpr uint32_t kQueueLength = 4;

    bool PlayDefaultRow(MusicRequester* requester, uint32_t layer);
    bool RequestRow(MusicRequester* requester, uint32_t layer, int32_t row);
    bool RequestMusic(MusicRequester* requester, uint32_t layer, int32_t musicId);
    bool Resume(MusicRequester* requester, uint32_t layer);
    bool Withdraw(MusicRequester* requester, uint32_t layer);
    bool WithdrawAndRelease(MusicRequester* requester, uint32_t layer, bool releaseLayer8);
    bool WithdrawQuietly(MusicRequester* requester, uint32_t layer);

    // The requester at `slot` of the layer's queue (null when empty or for unqueued layers).
    MusicRequester* GetQueued(uint32_t layer, uint32_t slot) const;

private:
    struct DequeueResult {
        bool empty = false;
        bool firstChanged = false;
    };
    MusicRequester** Queue(uint32_t layer);
    // Whether the requester is first of the layer's queue now (unqueued layers: true; full: false).
    bool Enqueue(MusicRequester* requester, uint32_t layer);
    DequeueResult Dequeue(MusicRequester* requester, uint32_t layer);
    static BgmPlayer* Player();

    MusicRequester* m_queues[3][kQueueLength] = {};
};

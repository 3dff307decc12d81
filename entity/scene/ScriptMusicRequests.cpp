#include "entity/scene/ScriptMusicRequests.h"

#include "sound/SoundDirector.h"

BgmPlayer* ScriptMusicRequests::Player()
{
    return g_soundDirector != nullptr ? &g_soundDirector->GetBgmPlayer() : nullptr;
}

MusicRequester** ScriptMusicRequests::Queue(uint32_t layer)
{
    switch (layer) {
    case 0:
        return m_queues[0];
    case 7:
        return m_queues[1];
    case 8:
        return m_queues[2];
    default:
        return nullptr;
    }
}

MusicRequester* ScriptMusicRequests::GetQueued(uint32_t layer, uint32_t slot) const
{
    MusicRequester** queue = const_cast<ScriptMusicRequests*>(this)->Queue(layer);
    return queue != nullptr && slot < kQueueLength ? queue[slot] : nullptr;
}

bool ScriptMusicRequests::Enqueue(MusicRequester* requester, uint32_t layer)
{
    MusicRequester** queue = Queue(layer);
    if (queue == nullptr) {
        return true;
    }
    uint32_t at = 0;
    while (at < kQueueLength && queue[at] != nullptr && queue[at] != requester) {
        ++at;
    }
    if (at == kQueueLength) {
        return false;  // full
    }
    const uint32_t priority = requester->GetMusicPriority();
    if (queue[at] == requester) {
        const uint32_t from = at;
        while (at > 0 && priority > queue[at - 1]->GetMusicPriority()) {
            queue[at] = queue[at - 1];
            queue[at - 1] = requester;
            --at;
        }
        if (at == from) {
            while (at + 1 < kQueueLength && queue[at + 1] != nullptr && queue[at + 1]->GetMusicPriority() > priority) {
                queue[at] = queue[at + 1];
                queue[at + 1] = requester;
                ++at;
            }
        }
        return at == 0;
    }
    while (at > 0 && priority > queue[at - 1]->GetMusicPriority()) {
        queue[at] = queue[at - 1];
        --at;
    }
    queue[at] = requester;
    return at == 0;
}

ScriptMusicRequests::DequeueResult ScriptMusicRequests::Dequeue(MusicRequester* requester, uint32_t layer)
{
    MusicRequester** queue = Queue(layer);
    if (queue == nullptr) {
        return DequeueResult{true, false};
    }
    uint32_t at = 0;
    while (at < kQueueLength && queue[at] != requester) {
        ++at;
    }
    if (at == kQueueLength) {
        return {};
    }
    for (uint32_t i = at; i + 1 < kQueueLength; ++i) {
        queue[i] = queue[i + 1];
    }
    queue[kQueueLength - 1] = nullptr;
    DequeueResult result;
    result.empty = queue[0] == nullptr;
    result.firstChanged = !result.empty && at == 0;
    return result;
}

bool ScriptMusicRequests::PlayDefaultRow(MusicRequester*, uint32_t layer)
{
    if (BgmPlayer* player = Player()) {
        player->RequestLayerFromRow(layer, 1);
    }
    return true;
}

bool ScriptMusicRequests::RequestRow(MusicRequester* requester, uint32_t layer, int32_t row)
{
    if (!Enqueue(requester, layer)) {
        return false;
    }
    if (BgmPlayer* player = Player()) {
        player->RequestLayerFromRow(layer, row);
    }
    return true;
}

bool ScriptMusicRequests::RequestMusic(MusicRequester* requester, uint32_t layer, int32_t musicId)
{
    if (!Enqueue(requester, layer)) {
        return false;
    }
    if (BgmPlayer* player = Player()) {
        player->SetLayerMusic(layer, musicId, 0.0f, 1);
    }
    return true;
}

bool ScriptMusicRequests::Resume(MusicRequester* requester, uint32_t layer)
{
    if (!Enqueue(requester, layer)) {
        return false;
    }
    if (BgmPlayer* player = Player()) {
        player->ResumeLayer(layer, 0.0f);
    }
    return true;
}

bool ScriptMusicRequests::Withdraw(MusicRequester* requester, uint32_t layer)
{
    const DequeueResult result = Dequeue(requester, layer);
    BgmPlayer* player = Player();
    if (result.empty) {
        if (player != nullptr) {
            player->SetRequestBit(layer, false);
            player->SelectLayer(layer, false, 0.0f);
        }
        return true;
    }
    if (result.firstChanged) {
        MusicRequester* first = Queue(layer)[0];
        if (first->GetMusicState() != 2 && player != nullptr) {
            player->SetRequestBit(layer, false);
            player->SelectLayer(layer, false, 0.0f);
        }
        first->OnBecameFirst();
    }
    return false;
}

bool ScriptMusicRequests::WithdrawAndRelease(MusicRequester* requester, uint32_t layer, bool releaseLayer8)
{
    const DequeueResult result = Dequeue(requester, layer);
    BgmPlayer* player = Player();
    if (result.empty) {
        if (player != nullptr) {
            player->ReleaseLayer(layer, 0.0f);
        }
        return true;
    }
    if (result.firstChanged) {
        Queue(layer)[0]->OnBecameFirst();
    }
    if (releaseLayer8 && layer == 8 && player != nullptr) {
        player->ReleaseLayer(8, 0.0f);
    }
    return false;
}

bool ScriptMusicRequests::WithdrawQuietly(MusicRequester* requester, uint32_t layer)
{
    const DequeueResult result = Dequeue(requester, layer);
    if (result.firstChanged) {
        Queue(layer)[0]->OnBecameFirst();
    }
    return result.empty;
}

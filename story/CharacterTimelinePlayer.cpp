#include "story/CharacterTimelinePlayer.h"

#include "data/resource/Resource.h"

CharacterTimelinePlayer::~CharacterTimelinePlayer()
{
    SetEffectResources(nullptr, 0);
}

void CharacterTimelinePlayer::SetEffectResources(Resource* const* resources, uint32_t count)
{
    Resource** list = count != 0 ? new Resource*[count] : nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        list[i] = resources[i];
        if (list[i] != nullptr) {
            list[i]->AddRef();
        }
    }
    for (uint32_t i = 0; i < m_effectCount; ++i) {
        if (m_effects[i] != nullptr) {
            m_effects[i]->Release();
        }
    }
    delete[] m_effects;
    m_effects = list;
    m_effectCount = count;
}

TimelineSlot* CharacterTimelinePlayer::FindSlot(int32_t slotId)
{
    const int32_t index = slotId - kFirstSlotId;
    return index >= 0 && index < kSlotCount ? &m_slots[index] : nullptr;
}

TimelineSlot* CharacterTimelinePlayer::StartSlot(const TimelineSlotPlayRequest& request, float blendTime)
{
    TimelineSlot* slot = FindSlot(request.slotId);
    if (slot == nullptr) {
        return nullptr;
    }
    slot->request = request;
    slot->blendTime = blendTime > 0.0f ? blendTime : 0.0f;
    if (!slot->active && m_activeCount < kMaxActiveSlots) {
        slot->active = true;
        ++m_activeCount;
    }
    if (request.slotId == 32) {
        m_started32 = slot;
    } else if (request.slotId == 39) {
        m_started39 = slot;
    }
    return slot;
}

TimelineSlot* CharacterTimelinePlayer::PlayOnSlot(int32_t slotId, const TimelineSlotPlayRequest& request,
                                                  float blendSeconds)
{
    TimelineSlotPlayRequest onSlot = request;
    onSlot.slotId = slotId;
    return StartSlot(onSlot, blendSeconds);
}

void CharacterTimelinePlayer::SendToSlots(int32_t slotId, const TimelineSlotMessage& message)
{
    TimelineSlot* slot = FindSlot(slotId);
    if (slot == nullptr || message.kind != TimelineSlotMessage::kStop || !slot->active) {
        return;
    }
    slot->active = false;
    slot->blendTime = message.blendTime > 0.0f ? message.blendTime : 0.0f;
    --m_activeCount;
}

void CharacterTimelinePlayer::SetLayerState(uint32_t layer, bool on)
{
    if (layer < 64) {
        const uint64_t bit = uint64_t(1) << layer;
        m_layers = on ? (m_layers | bit) : (m_layers & ~bit);
    }
}

void CharacterTimelinePlayer::SetPoseRequest(uint32_t bit, bool on)
{
    if (bit <= 10) {
        m_poseRequests = on ? (m_poseRequests | (1u << bit)) : (m_poseRequests & ~(1u << bit));
    }
}

bool CharacterTimelinePlayer::PlayAction(uint32_t actionId)
{
    if (m_held) {
        return false;
    }
    if (m_actionCount == kMaxRecordedActions) {
        // Keep the latest: drop the oldest.
        for (uint32_t i = 1; i < kMaxRecordedActions; ++i) {
            m_actions[i - 1] = m_actions[i];
        }
        --m_actionCount;
    }
    m_actions[m_actionCount++] = actionId;
    return true;
}

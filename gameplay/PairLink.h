#pragma once
// PairLink: one side of a two-character paired action: the host record (its first word the
// pair's action, 10000 by default) or the guest record of a character, with the partner's entity
// id, an enable byte, three readiness bytes the pair waits on, a pending byte and a flag word.
// Kept by value in the character component, which gives each its update at the frame start and
// ends the pair when it goes. So far the records keep their state, the time the pair has waited
// and the action the guest was asked to play; the paired actions fill them in. Main thread.
#include <cstdint>

class Entity;

struct PairLink {
    static constexpr uint32_t kDefaultAction = 10000;
    // Flag bit 4: the guest follows its host's idle action when activated.
    static constexpr uint32_t kFollowsIdle = 1u << 4;

    uint32_t actionId = 0;
    uint32_t partnerId = 0;  // entity id of the partner; 0: none
    Entity* entity = nullptr;
    void* status = nullptr;
    uint8_t enabled = 0;
    uint8_t readiness[3] = {};
    uint8_t pending = 0;
    uint32_t flags = 0;
    float waited = 0.0f;
    uint32_t playedAction = 0;

    static PairLink Host()
    {
        PairLink link;
        link.actionId = kDefaultAction;
        return link;
    }
    bool IsReady() const { return readiness[0] != 0 && readiness[1] != 0 && readiness[2] != 0; }
    // The frame's step: the pending request is taken and the time waited advances.
    void Update(float seconds)
    {
        pending = 0;
        waited += seconds;
    }
    // The pair ends on this side: not enabled, nothing pending or ready.
    void End()
    {
        enabled = 0;
        pending = 0;
        readiness[0] = readiness[1] = readiness[2] = 0;
        waited = 0.0f;
    }
    void Play(uint32_t action) { playedAction = action; }
};

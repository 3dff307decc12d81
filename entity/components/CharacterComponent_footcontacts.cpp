#include "entity/components/CharacterComponent.h"

void CharacterComponent::TrackFootContacts(float frameSeconds)
{
    if (IsSuspended() || (flags & kNoFootContactUpdate) != 0 || frameSeconds <= 0.0f) {
        return;
    }
    // The foot contact records advance here once the character has them (footContactCount).
}

void CharacterComponent::UpdateFootContacts()
{
    if (IsSuspended()) {
        return;
    }
    // The take-off and landing effects are played here once the effect component gives them;
    // the markers are taken either way, so that one frame's landing is not played later.
    pendingTakeOffEffect = 0;
    pendingLandingEffect = 0;
    if ((flags & kNoFootContactUpdate) != 0) {
        return;
    }
    const uint64_t count = footContactCount < kMaxFootContacts ? footContactCount : kMaxFootContacts;
    for (uint64_t i = 0; i < count; ++i) {
        FootContact& contact = footContacts[i];
        if (contact.enabled == 0) {
            continue;
        }
        EmitFootContact(contact);
    }
}

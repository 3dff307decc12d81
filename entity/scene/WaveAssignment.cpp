// WaveElement::AssignTargets: the candidate characters a wave's sub-element offers are handed to
// its targets, nearest first.
#include <limits>

#include "entity/core/Entity.h"
#include "entity/scene/NodeElements.h"
#include "entity/scene/NodeScriptMessage.h"
#include "world/PlacedObjectRegistry.h"

namespace {

// The reference message that carries an assignment: the candidate's entity id and whether it
// is given (1) or taken back (0).
constexpr uint32_t kAssignmentMessage = 18;
constexpr int32_t kCandidateStateFirst = 15;
constexpr int32_t kCandidateStateLast = 16;

WaveElement::CharacterStateQuery g_characterStateQuery = nullptr;

float SquaredDistance(const Vector3& a, const Vector3& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// The stored position of the placed object a target entry names; false without one.
bool TargetPosition(const NodeEntry& entry, Vector3* out)
{
    if (entry.reference.kind != EntityReference::kKindLayoutId || g_placedObjectRegistry == nullptr) {
        return false;
    }
    const PlacedObjectPart* part = g_placedObjectRegistry->FindPartChecked(uint32_t(entry.reference.id));
    if (part == nullptr) {
        return false;
    }
    *out = part->position.GetAbsolutePosition();
    return true;
}

}  // namespace

void WaveElement::SetCharacterStateQuery(CharacterStateQuery query) { g_characterStateQuery = query; }

void WaveElement::AssignTargets(bool on)
{
    const std::vector<WaveCandidate>* candidates = driver != nullptr ? driver->GetCandidates() : nullptr;
    if (candidates == nullptr) {
        return;
    }
    if (!on) {
        for (Target& target : scheduled) {
            if (target.assignedId != 0 && target.entry < entries.size()) {
                NodeScriptMessage(kAssignmentMessage, entries[target.entry].reference)
                    .Add(int32_t(target.assignedId))
                    .Add(0)
                    .Send(0);
            }
            target.assignedId = 0;
        }
        return;
    }
    for (Target& target : scheduled) {
        if (target.entry >= entries.size()) {
            return;
        }
        Vector3 targetPosition{};
        const bool placed = TargetPosition(entries[target.entry], &targetPosition);
        Entity* nearest = nullptr;
        float nearestDistance = std::numeric_limits<float>::max();
        for (const WaveCandidate& candidate : *candidates) {
            if (candidate.kind != WaveCandidate::kKindLayoutReference || g_characterStateQuery == nullptr) {
                continue;
            }
            Entity* character = EntityReference::ResolveEntity(candidate.reference);
            if (character == nullptr) {
                continue;
            }
            const int32_t state = g_characterStateQuery(*character);
            if (state < kCandidateStateFirst || state > kCandidateStateLast) {
                continue;
            }
            WorldPosition position;
            character->GetWorldPosition(&position);
            // A target without a placed object takes the first candidate that qualifies.
            const float distance = placed ? SquaredDistance(position.GetAbsolutePosition(), targetPosition) : 0.0f;
            if (nearest == nullptr || distance < nearestDistance) {
                nearest = character;
                nearestDistance = distance;
            }
        }
        if (nearest == nullptr) {
            return;
        }
        target.assignedId = nearest->GetId();
        NodeScriptMessage(kAssignmentMessage, entries[target.entry].reference)
            .Add(int32_t(target.assignedId))
            .Add(1)
            .Send(0);
    }
}

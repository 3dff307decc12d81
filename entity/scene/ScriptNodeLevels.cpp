#include "entity/scene/ScriptNodeLevels.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "entity/scene/NodeBuildQuery.h"
#include "entity/scene/NodeScriptMessage.h"
#include "entity/scene/PlacedObjectCollector.h"
#include "entity/scene/SceneControllerRequestList.h"
#include "entity/scene/ScriptNode.h"
#include "entity/scene/ScriptNodeWalks.h"
#include "world/PlacedObjectRegistry.h"
#include "world/WorldSectorGrid.h"

namespace {

// Element-set codes of the level changes.
constexpr int32_t kCodeTake = 1;
constexpr int32_t kCodeStart = 2;
constexpr int32_t kCodeLetGo = 5;
constexpr int32_t kCodeNear = 8;
constexpr int32_t kCodeFar = 9;
constexpr int32_t kCodeRise = 12;

// Calls `visit` with every request list of the tree of that sort.
template <class Visit>
void ForEachObjectRequestList(ScriptNode& root, Visit&& visit)
{
    WalkSubtree(root, [&](ScriptNode& node) {
        if (node.objectRequests != nullptr) {
            visit(*node.objectRequests);
        }
        return true;
    });
}

// The position of a world point in the sector of the world grid that holds it (a position without
// a sector while there is no grid).
WorldPosition PositionOf(const Vector3& point)
{
    WorldPosition position;
    position.local = point;
    if (g_worldSectorGrid != nullptr) {
        g_worldSectorGrid->MakeWorldPosition(&position, 0, point);
    }
    return position;
}

}  // namespace

void NodeLevelControl::SetLevel(int32_t newLevel)
{
    if (owner == nullptr || newLevel == level) {
        return;
    }
    const int32_t old = level;
    done = false;
    if (old < 2 && newLevel >= 2) {
        SetPayloadState(*owner, kCodeRise);
    }
    SetPayloadState(*owner, newLevel >= 2 ? kCodeNear : kCodeFar);
    if (newLevel > old) {
        if (old <= 0 && newLevel > 0 && holdObjects) {
            HoldPlacedObjects(*owner);
        }
        if (old < 2 && newLevel >= 2) {
            SetObjectsTaken(true);
        }
        if (old < 3 && newLevel > 2) {
            SetPayloadState(*owner, kCodeStart);
        }
    } else {
        if (old > 1 && newLevel <= 1) {
            SetObjectsTaken(false);
        }
        if (old > 0 && newLevel <= 0 && holdObjects) {
            ReleasePlacedObjects(*owner);
        }
    }
    level = newLevel;
}

void NodeLevelControl::SetObjectsTaken(bool on)
{
    if (owner == nullptr) {
        return;
    }
    if (on) {
        CollectUnmatchedHandles(*owner, kindMask, &takenHandles);
        SetPayloadState(*owner, kCodeTake);
        return;
    }
    for (uint64_t handle : takenHandles) {
        if (g_placedObjectRegistry != nullptr) {
            g_placedObjectRegistry->ReleaseHandle(handle);
        }
    }
    takenHandles.clear();
    SetPayloadState(*owner, kCodeLetGo);
}

void NodeLevelControl::RunPendingActions(DeltaTimer& timer)
{
    if (owner == nullptr || done) {
        return;
    }
    done = ::RunPendingActions(*owner, timer);
}

void NodeLevelControl::ReleaseControllerRequests()
{
    if (owner == nullptr) {
        return;
    }
    WalkSubtree(*owner, [](ScriptNode& node) {
        for (auto& record : node.conditionRecords) {
            if (record->requests != nullptr) {
                record->requests->ReleaseAll();
            }
        }
        return true;
    });
    ForEachObjectRequestList(*owner, [](SceneControllerRequestList& list) { list.ReleaseAll(); });
}

void ReferenceLevelControl::SetLevel(int32_t newLevel, bool activate)
{
    if (owner == nullptr || newLevel == level) {
        return;
    }
    const int32_t old = level;
    if (newLevel > old) {
        if (old <= 0 && newLevel > 0) {
            HoldLayoutIds(*owner);
        }
        if (old < 2 && newLevel >= 2) {
            SendForEachReference(*owner, kMessageNear);
        }
        if (old < 3 && newLevel > 2) {
            ActivateAndSend(*owner, kMessageActivate, activate);
            ForEachObjectRequestList(*owner, [](SceneControllerRequestList& list) { list.SetWantedStateAll(3); });
        }
    } else {
        if (old > 2 && newLevel < 3) {
            ActivateAndSend(*owner, kMessageDeactivate, false);
            ForEachObjectRequestList(*owner, [](SceneControllerRequestList& list) { list.SetWantedStateAll(0); });
        }
        if (old > 1 && newLevel <= 1) {
            SendForEachReference(*owner, kMessageFar);
        }
        if (old > 0 && newLevel <= 0) {
            ReleaseLayoutIds(*owner);
        }
    }
    level = newLevel;
}

bool BuildTargetSet(ScriptNode& root, ScriptNode& node, const NodeTargetDesc& desc, int32_t data,
                    std::vector<int32_t>* collectedIds)
{
    std::vector<int32_t> ids;
    if (desc.kind == 2 || desc.kind == 3) {
        if (ScriptNode* source = FindNodeById(root, desc.nodeId)) {
            CollectIds(*source, &ids);
        }
    }
    if (collectedIds != nullptr) {
        *collectedIds = ids;
    }
    if (desc.set == nullptr) {
        return false;
    }
    desc.set->owner = data;
    node.elements = std::make_unique<NodeElementSet>();
    if (!node.elements->Build(*desc.set)) {
        return false;
    }
    node.elements->flags |= NodeElementSet::kTargetsValid | NodeElementSet::kActive;
    return true;
}

void Announce(ScriptNode& node)
{
    SendForEachReference(node, 18, {node.key.ids[0], node.key.ids[1], node.key.kind >= 2 ? node.key.ids[2] : 0,
                                    node.key.kind});
}

void ComputeScriptBounds(ScriptNode& root, const WorldPosition& scriptPosition, WorldPosition* centre, float* radius)
{
    const Vector3 own = scriptPosition.GetAbsolutePosition();
    Vector3 sum = own;
    uint32_t count = 1;
    std::vector<const PlacedObjectPart*> parts;
    SumReferencePositions(root, &sum, &count, &parts);
    const Vector3 middle{sum.x / float(count), sum.y / float(count), sum.z / float(count)};
    *centre = PositionOf(middle);
    auto distance = [&](const Vector3& p) {
        const float dx = p.x - middle.x;
        const float dy = p.y - middle.y;
        const float dz = p.z - middle.z;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    };
    float result = distance(own);
    for (const PlacedObjectPart* part : parts) {
        // Every part counts with a map-kind factor of 1 until the object rows give theirs.
        result = std::max(result, distance(part->position.GetAbsolutePosition()) + 1.0f);
    }
    *radius = result;
}

void MergeBounds(const WorldPosition& first, float r1, const WorldPosition& second, float r2, WorldPosition* centre,
                 float* radius)
{
    const Vector3 a = first.GetAbsolutePosition();
    const Vector3 b = second.GetAbsolutePosition();
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    const float ux = d > 0.0f ? dx / d : 0.0f;
    const float uz = d > 0.0f ? dz / d : 1.0f;
    const float nearExtent = std::max({r2 - d, 0.0f, r1});
    const float farExtent = std::max({r1 - d, 0.0f, r2});
    const float sx = a.x - nearExtent * ux;
    const float sz = a.z - nearExtent * uz;
    const float ex = b.x + farExtent * ux;
    const float ez = b.z + farExtent * uz;
    *centre = PositionOf(Vector3{(sx + ex) * 0.5f, 0.0f, (sz + ez) * 0.5f});
    const float lx = ex - sx;
    const float lz = ez - sz;
    *radius = std::sqrt(lx * lx + lz * lz) * 0.5f;
}

void BuildConditionRecords(ScriptNode& root, const NodeBuildQuery& query, const std::vector<ConditionSettingsEntry>& entries)
{
    for (const ConditionSettingsEntry& entry : entries) {
        if (entry.kind != 2 && entry.kind != 3 && entry.kind != 5) {
            continue;
        }
        if (root.conditionRecords.size() >= ScriptNode::kMaxConditionRecords) {
            return;
        }
        auto record = std::make_unique<NodeConditionRecord>();
        record->id = entry.id;
        record->requests = std::make_unique<SceneControllerRequestList>();
        record->requests->pendingWord = uint32_t(entry.kind);
        for (uint32_t item : entry.items) {
            if (record->itemCount < NodeConditionRecord::kMaxItems) {
                record->items[record->itemCount++] = item;
            }
        }
        for (const CollectedPart& part : query.GetCollector().GetEntries()) {
            if ((part.category == 0 || part.category == 2) && part.part != nullptr && part.part->groupValue == entry.id) {
                PlacedObjectNotice notice;
                notice.part = part.part;
                record->requests->OnPlacedObjectNotice(uint32_t(part.category), notice);
            }
        }
        const size_t subCount = std::min<size_t>(entry.subEntries.size(), ConditionSettingsEntry::kMaxSubEntries);
        for (size_t i = 0; i < subCount; ++i) {
            const ConditionSettingsEntry::SubEntry& sub = entry.subEntries[i];
            SceneControllerKey key;
            int32_t kind = 0;
            if (sub.type == 1) {
                kind = 2;
                key.words[0] = uint32_t(sub.flagOrCode) & 0xFFu;
                key.words[2] = 1;
            } else if (sub.type == 2) {
                kind = 3;
                key.words[0] = sub.flagOrCode == 2 ? 2u : (sub.flagOrCode == 3 ? 3u : 1u);
                key.words[1] = sub.flagOrCode == 2 || sub.flagOrCode == 3 ? 1u : 2u;
                key.words[2] = 2;
            }
            record->requests->SetBindingKey(kind, sub.id, key);
        }
        if (entry.kind == 5) {
            SceneControllerKey key;
            key.words[2] = 4;
            for (uint32_t i = 0; i < record->requests->GetCount(); ++i) {
                const SceneControllerRequest& request = record->requests->GetRequest(i);
                record->requests->SetBindingKey(request.kind, request.key.words[0], key);
            }
        }
        root.conditionRecords.push_back(std::move(record));
    }
}

namespace {

// Hands a group's gates to the root's object request list and notes its spawn parts.
class ObjectRequestReceiver final : public PlacedObjectReceiver {
public:
    explicit ObjectRequestReceiver(ScriptNode& root) : m_root(root) {}
    void Add(uint32_t category, const PlacedObjectPart* part) override
    {
        if (part == nullptr) {
            return;
        }
        if (category == 0) {
            PlacedObjectNotice notice;
            notice.part = part;
            m_root.objectRequests->OnPlacedObjectNotice(0, notice);
            ++handedOver;
        } else if (category == 1) {
            EntityReference reference;
            reference.id = int32_t(part->GetLayoutId());
            reference.kind = EntityReference::kKindLayoutId;
            m_root.AddEntityReference(reference);
        }
    }
    uint32_t handedOver = 0;

private:
    ScriptNode& m_root;
};

}  // namespace

void RefreshObjectRequests(ScriptNode& root, uint32_t groupId)
{
    if (groupId == 0) {
        return;
    }
    root.objectRequests.reset();
    if (CreateControllerRequestList(root.objectRequests) == nullptr) {
        return;
    }
    ObjectRequestReceiver receiver(root);
    PlacedObjectReceiver* receivers[kPlacedObjectCategoryCount] = {&receiver, &receiver};
    ForEachGroupPart(receivers, groupId);
    if (receiver.handedOver > 0) {
        root.objectRequests->SetPartyMarkPending(true);
        root.objectRequests->FlushPendingMarks();
    }
}

#include "entity/scene/ScriptNodeWalks.h"

#include "entity/core/Entity.h"
#include "entity/core/FadeComponent.h"
#include "entity/scene/NodeElementSet.h"
#include "entity/scene/NodeScriptMessage.h"
#include "entity/scene/ReferenceCheck.h"
#include "world/PlacedObjectRegistry.h"

namespace {

constexpr size_t kMaxHandles = 32;
constexpr size_t kMaxIds = 512;
constexpr size_t kMaxParts = 128;
constexpr size_t kMaxKeys = 64;

}  // namespace

bool ForEachTargetReference(ScriptNode& root, TargetVisit visit, void* context)
{
    return WalkSubtree(root, [&](ScriptNode& node) {
        if (node.elements == nullptr) {
            return true;
        }
        const uint32_t count = node.elements->GetTargetCount();
        for (uint32_t i = 0; i < count; ++i) {
            if (!visit(context, node.elements->targets[i].reference)) {
                return false;
            }
        }
        return true;
    });
}

ScriptNode* FindNodeByKey(ScriptNode& root, const ScriptNodeKey& key, int32_t occurrence)
{
    ScriptNode* found = nullptr;
    int32_t remaining = occurrence;
    WalkSubtree(root, [&](ScriptNode& node) {
        if (occurrence >= 0 && key.kind == 3) {
            if (node.key.kind == 3 && node.key.ids[0] == key.ids[0] && node.key.ids[1] == key.ids[1] &&
                node.key.ids[2] == key.ids[2]) {
                if (remaining-- == 0) {
                    found = &node;
                    return false;
                }
            }
            return true;
        }
        if (node.key == key) {
            found = &node;
            return false;
        }
        return true;
    });
    return found;
}

ScriptNode* FindNodeById(ScriptNode& root, int32_t nodeId)
{
    ScriptNode* found = nullptr;
    WalkSubtree(root, [&](ScriptNode& node) {
        if (node.key.kind == 3 && node.nodeId == nodeId) {
            found = &node;
            return false;
        }
        return true;
    });
    return found;
}

void HoldPlacedObjects(ScriptNode& root)
{
    WalkSubtree(root, [](ScriptNode& node) {
        for (NodePlacedObject& object : node.placedObjects) {
            if ((object.flags & 1) == 0 && g_placedObjectRegistry != nullptr) {
                object.flags |= 1;
                g_placedObjectRegistry->AdjustHoldCount(object.layoutId, 1);
                g_placedObjectRegistry->AddLoadRequest(object.layoutId);
            }
        }
        return true;
    });
}

void ReleasePlacedObjects(ScriptNode& root)
{
    WalkSubtree(root, [](ScriptNode& node) {
        for (NodePlacedObject& object : node.placedObjects) {
            if ((object.flags & 1) != 0 && g_placedObjectRegistry != nullptr) {
                object.flags &= ~1;
                g_placedObjectRegistry->RemoveLoadRequest(object.layoutId);
                g_placedObjectRegistry->AdjustHoldCount(object.layoutId, -1);
            }
        }
        return true;
    });
}

void CollectUnmatchedHandles(ScriptNode& root, uint32_t kindMask, std::vector<uint64_t>* handles)
{
    WalkSubtree(root, [&](ScriptNode& node) {
        for (const NodePlacedObject& object : node.placedObjects) {
            const bool matched = object.kind >= 0 && object.kind < 32 && (kindMask >> object.kind & 1u) != 0;
            if (matched || handles->size() >= kMaxHandles || g_placedObjectRegistry == nullptr) {
                continue;
            }
            const uint64_t handle = g_placedObjectRegistry->AcquireHandle(object.layoutId);
            if (handle != 0) {
                handles->push_back(handle);
            }
        }
        return true;
    });
}

void CollectIds(ScriptNode& root, std::vector<int32_t>* ids)
{
    WalkSubtree(root, [&](ScriptNode& node) {
        if (node.nodeId != 0 && ids->size() < kMaxIds) {
            ids->push_back(node.nodeId);
        }
        return true;
    });
}

void SendForEachReference(ScriptNode& root, uint32_t type, const std::vector<int32_t>& values)
{
    ForEachTargetReference(root, [&](const EntityReference& reference) {
        NodeScriptMessage message(type, reference);
        for (int32_t value : values) {
            message.Add(value);
        }
        message.Send(0);
        return true;
    });
}

void SetPayloadState(ScriptNode& root, int32_t code)
{
    const bool everySet = code == 12 || code == 8 || code == 9;
    WalkSubtree(root, [&](ScriptNode& node) {
        if (node.elements != nullptr && (everySet || (node.elements->flags & NodeElementSet::kActive) != 0)) {
            node.elements->Command(code);
        }
        return true;
    });
}

bool RunPendingActions(ScriptNode& root, DeltaTimer& timer)
{
    bool allFinished = true;
    WalkSubtree(root, [&](ScriptNode& node) {
        if (node.elements == nullptr || (node.elements->flags & NodeElementSet::kActive) == 0) {
            return true;
        }
        for (auto& action : node.elements->actions) {
            if (!action->IsFinished()) {
                action->Update(timer);
            }
            allFinished = allFinished && action->IsFinished();
        }
        return true;
    });
    return allFinished;
}

void SumReferencePositions(ScriptNode& root, Vector3* sum, uint32_t* count, std::vector<const PlacedObjectPart*>* parts)
{
    ForEachTargetReference(root, [&](const EntityReference& reference) {
        const PlacedObjectPart* part = g_placedObjectRegistry != nullptr && reference.kind == EntityReference::kKindLayoutId
                                           ? g_placedObjectRegistry->FindPartChecked(uint32_t(reference.id))
                                           : nullptr;
        if (part == nullptr || parts->size() >= kMaxParts) {
            return true;
        }
        const Vector3 position = part->position.GetAbsolutePosition();
        sum->x += position.x;
        sum->y += position.y;
        sum->z += position.z;
        ++*count;
        parts->push_back(part);
        return true;
    });
}

void CollectReferenceKeys(ScriptNode& root, std::vector<EntityReference>* keys)
{
    ForEachTargetReference(root, [&](const EntityReference& reference) {
        if (keys->size() < kMaxKeys) {
            keys->push_back(reference);
        }
        return true;
    });
}

bool FindReference(ScriptNode& root, const EntityReference& wanted)
{
    return !ForEachTargetReference(root, [&](const EntityReference& reference) {
        return !(reference.id == wanted.id && reference.kind == wanted.kind && reference.handle == wanted.handle);
    });
}

void HoldLayoutIds(ScriptNode& root)
{
    WalkSubtree(root, [](ScriptNode& node) {
        for (const EntityReference& reference : node.layoutReferences) {
            if (g_placedObjectRegistry != nullptr) {
                g_placedObjectRegistry->AdjustHoldCount(uint32_t(reference.id), 1);
                g_placedObjectRegistry->AddLoadRequest(uint32_t(reference.id));
            }
        }
        return true;
    });
}

void ReleaseLayoutIds(ScriptNode& root)
{
    WalkSubtree(root, [](ScriptNode& node) {
        for (const EntityReference& reference : node.layoutReferences) {
            if (g_placedObjectRegistry != nullptr) {
                g_placedObjectRegistry->RemoveLoadRequest(uint32_t(reference.id));
                g_placedObjectRegistry->AdjustHoldCount(uint32_t(reference.id), -1);
            }
        }
        return true;
    });
}

void ActivateAndSend(ScriptNode& root, uint32_t type, bool activate)
{
    WalkSubtree(root, [&](ScriptNode& node) {
        for (const EntityReference& reference : node.layoutReferences) {
            if (activate) {
                // An inactive entity is activated and shown fully before its script hears of it.
                if (Entity* entity = EntityReference::ResolveEntity(reference)) {
                    entity->Activate();
                    if (FadeComponent* fade = entity->Get<FadeComponent>()) {
                        fade->SetChannelAlpha(1, 1.0f);
                    }
                }
            }
            NodeScriptMessage(type, reference).Add(activate ? 1 : 0).Send(0);
        }
        return true;
    });
}

bool ApplyReferenceCheck(ScriptNode& root, ReferenceCheck& check)
{
    return ForEachTargetReference(root, [&](const EntityReference& reference) {
        ReferenceCheckResult result;
        check.Check(&result, reference);
        return result.goOn;
    });
}

void SendKeyedEntries(ScriptNode& root, int32_t kind, uint32_t flagIndex)
{
    WalkSubtree(root, [&](ScriptNode& node) {
        for (const NodeKeyedEntry& entry : node.keyedEntries) {
            const uint8_t flag = flagIndex == 0 ? entry.a : entry.b;
            if (entry.reference.kind != kind || flag == 0) {
                continue;
            }
            NodeScriptMessage(kKeyedEntryMessage, entry.reference)
                .Add(entry.first.id)
                .Add(entry.first.kind)
                .Add(entry.a)
                .Add(entry.b)
                .Send(0);
        }
        return true;
    });
}

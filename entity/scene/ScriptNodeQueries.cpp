#include "entity/scene/ScriptNodeQueries.h"

#include "entity/core/Entity.h"
#include "entity/scene/NodeElementSet.h"
#include "entity/scene/ScriptInstanceTable.h"
#include "world/PlacedObjectRegistry.h"

namespace {

constexpr size_t kMaxCollectedPositions = 64;
constexpr int32_t kStateCodeFlagSet = 10;
constexpr int32_t kStateCodeFlagClear = 11;

// Record kinds whose kind-3 objects the marked-object walk takes.
bool IsMarkableRecordKind(uint32_t kind) { return kind == 2004 || kind == 2017; }

}  // namespace

uint32_t FirstLivePartId(ScriptNode& root)
{
    uint32_t found = 0;
    WalkSubtree(root, [&](ScriptNode& node) {
        for (const NodeReferenceEntry& entry : node.referenceEntries) {
            if (entry.part != nullptr && g_placedObjectRegistry != nullptr &&
                g_placedObjectRegistry->FindPartChecked(entry.layoutId) != nullptr) {
                found = entry.layoutId;
                return false;
            }
        }
        return true;
    });
    return found;
}

void AcquireMarkedObjects(ScriptNode& root, uint32_t kindMask, uint32_t subKindMask, std::vector<uint64_t>* handles)
{
    if (g_placedObjectRegistry == nullptr) {
        return;
    }
    WalkSubtree(root, [&](ScriptNode& node) {
        for (const NodePlacedObject& object : node.placedObjects) {
            if (object.kind < 0 || object.kind >= 32 || (kindMask >> object.kind & 1u) == 0) {
                continue;
            }
            if (object.kind == 3) {
                const PlacedObjectPart* part = g_placedObjectRegistry->FindPartChecked(object.layoutId);
                const uint32_t subKind = part != nullptr ? part->GetSubKind() : 0;
                if (part == nullptr || !IsMarkableRecordKind(part->GetKind()) || subKind == 17 || subKind >= 32 ||
                    (subKindMask >> subKind & 1u) == 0) {
                    continue;
                }
            }
            const uint64_t handle = g_placedObjectRegistry->AcquireHandle(object.layoutId);
            if (handle != 0) {
                handles->push_back(handle);
            }
        }
        return true;
    });
}

bool RunEntryHandlers(ScriptNode& root, NodeEntryHandler* const* handlers, uint32_t handlerCount, void* argument,
                      uint64_t* counter)
{
    return WalkSubtree(root, [&](ScriptNode& node) {
        for (const NodeHandlerEntry& entry : node.handlerEntries) {
            if (entry.kind < 0 || uint32_t(entry.kind) >= handlerCount || handlers[entry.kind] == nullptr) {
                continue;
            }
            ++*counter;
            if (handlers[entry.kind]->Handle(argument, entry, counter) != 0) {
                return false;
            }
        }
        return true;
    });
}

bool AnyActionAccepts(ScriptNode& root, int32_t value)
{
    return !WalkSubtree(root, [&](ScriptNode& node) {
        if (node.elements == nullptr || (node.elements->flags & NodeElementSet::kAccepting) == 0) {
            return true;
        }
        for (const auto& action : node.elements->actions) {
            if (action->Accepts(value)) {
                return false;
            }
        }
        return true;
    });
}

void ClearActionLists(ScriptNode& root)
{
    WalkSubtree(root, [](ScriptNode& node) {
        if (node.elements != nullptr) {
            node.elements->Clear();
        }
        return true;
    });
}

bool PropagateFlagState(ScriptNode& root, bool flag)
{
    return WalkSubtree(root, [&](ScriptNode& node) {
        if (node.key.kind != 3) {
            return true;
        }
        const bool own = flag && node.stepFlag >= 0 ? node.stepFlag != 0 : flag;
        const int32_t code = own ? kStateCodeFlagSet : kStateCodeFlagClear;
        return WalkSubtree(node, [code](ScriptNode& inner) {
            if (inner.elements != nullptr && (inner.elements->flags & NodeElementSet::kActive) != 0) {
                inner.elements->Command(code);
            }
            return true;
        });
    });
}

void RegisterReferences(ScriptNode& root, std::vector<EntityReference>* table)
{
    ForEachTargetReference(root, [&](const EntityReference& reference) {
        table->push_back(EntityReference{reference.id, EntityReference::kKindLayoutId, 0});
        return true;
    });
}

InstanceCounts CountInstances(ScriptNode& root, const ScriptInstanceTable& instances)
{
    InstanceCounts counts;
    ForEachTargetReference(root, [&](const EntityReference& reference) {
        uint32_t stateFlags = 0;
        if (instances.FindInstance(reference, &stateFlags)) {
            counts.withFlags += stateFlags != 0 ? 1u : 0u;
            counts.unfinished += instances.IsReferenceFinished(reference) ? 0u : 1u;
        }
        return true;
    });
    WalkSubtree(root, [&](ScriptNode& node) {
        if (node.elements != nullptr && node.elements->GetTargetCount() != 0) {
            for (const auto& action : node.elements->actions) {
                counts.anyActionFinished = counts.anyActionFinished || action->IsFinished();
            }
        }
        return true;
    });
    return counts;
}

bool CheckAllReferences(ScriptNode& root, TargetCheck check, void* context)
{
    return ForEachTargetReference(root, check, context);
}

bool AllReferencesFinished(ScriptNode& root, const ScriptInstanceTable& instances)
{
    return CheckAllReferences(root, [&](const EntityReference& reference) { return instances.IsReferenceFinished(reference); });
}

uint64_t AcquireFirstLayout(ScriptNode& root)
{
    uint64_t kept = 0;
    if (g_placedObjectRegistry == nullptr) {
        return 0;
    }
    WalkSubtree(root, [&](ScriptNode& node) {
        for (const EntityReference& reference : node.layoutReferences) {
            const uint32_t layoutId = uint32_t(reference.id);
            g_placedObjectRegistry->AddLoadRequest(layoutId);
            const uint64_t handle = g_placedObjectRegistry->AcquireHandle(layoutId);
            if (handle != 0) {
                kept = handle;
                return false;
            }
            g_placedObjectRegistry->RemoveLoadRequest(layoutId);
        }
        return true;
    });
    return kept;
}

void CollectReferencePositions(ScriptNode& root, ReferenceFilter accept, std::vector<WorldPosition>* positions)
{
    ForEachTargetReference(root, [&](const EntityReference& reference) {
        if (positions->size() >= kMaxCollectedPositions || (accept != nullptr && !accept(reference))) {
            return true;
        }
        WorldPosition position;
        if (Entity* entity = EntityReference::ResolveEntity(reference)) {
            entity->GetWorldPosition(&position);
        } else if (reference.kind == EntityReference::kKindLayoutId && g_placedObjectRegistry != nullptr) {
            if (const PlacedObjectPart* part = g_placedObjectRegistry->FindPartChecked(uint32_t(reference.id))) {
                position = part->position;
            }
        }
        if (position.sector != nullptr) {
            positions->push_back(position);
        }
        return true;
    });
}

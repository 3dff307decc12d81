#include "entity/scene/ScriptTarget.h"

#include <vector>

#include "data/tables/DataRow.h"
#include "data/tables/DataTable.h"
#include "entity/core/EntityHandle.h"
#include "entity/scene/ControlledCharacter.h"
#include "entity/scene/SceneRows.h"
#include "entity/scene/ScriptNode.h"
#include "entity/scene/ScriptNodeQueries.h"
#include "story/SceneScript.h"
#include "story/ScriptSystem.h"
#include "world/PlacedObjectRegistry.h"

namespace {

constexpr uint32_t kTargetTable = 735;
constexpr uint32_t kKeyedGroupTable = 884;

// Table 735 rows: [2] script id (with the script's row kind in the 16 bits at byte 4), [3] phase
// index, [4] occurrence (either below 0: none).
constexpr uint32_t kTargetScriptWord = 2;
constexpr uint32_t kTargetScriptKindByte = 4;
constexpr uint32_t kTargetPhaseWord = 3;
constexpr uint32_t kTargetOccurrenceWord = 4;

// Table 884 rows: second target kind (16 bits at byte 8) and id (word 3), first target kind (16
// bits at byte 16) and id (word 5), two option bytes at 24 and 25.
constexpr uint32_t kSecondKindByte = 8;
constexpr uint32_t kSecondIdWord = 3;
constexpr uint32_t kFirstKindByte = 16;
constexpr uint32_t kFirstIdWord = 5;
constexpr uint32_t kOptionByteA = 24;
constexpr uint32_t kOptionByteB = 25;

// Keeps the references a visit gives.
class ReferenceGatherer final : public TargetVisitor {
public:
    void VisitReference(const EntityReference& reference) override { references.push_back(reference); }
    std::vector<EntityReference> references;
};

void VisitNodeTargets(ScriptNode& node, TargetVisitor& visitor)
{
    ForEachTargetReference(node, [&](const EntityReference& reference) {
        visitor.VisitReference(reference);
        return true;
    });
}

ScriptNode* FindKeyNode(const TargetKey& key)
{
    const ScriptTargetDesc desc = ResolveScriptTarget(key);
    return desc.resolved && desc.rowFound ? FindTargetNode(desc) : nullptr;
}

// The direct reference of a kind 0, 23 or 55 key with an id.
EntityReference DirectReference(const TargetKey& key)
{
    const int32_t kind = key.kind == TargetKey::kKindLayoutId        ? EntityReference::kKindLayoutId
                         : key.kind == TargetKey::kKindPartyCharacter ? EntityReference::kKindPartyCharacter
                                                                      : EntityReference::kKindPlacedObject;
    return EntityReference{key.id, kind, 0};
}

}  // namespace

ScriptTargetDesc ResolveScriptTarget(const TargetKey& key)
{
    ScriptTargetDesc desc;
    if (key.kind != TargetKey::kKindScriptNode || key.id == 0) {
        return desc;
    }
    DataTable* table = FindSceneTable(kTargetTable);
    const DataRow* row = table != nullptr ? table->FindRow(uint32_t(key.id)) : nullptr;
    desc.resolved = true;
    desc.rowFound = row != nullptr;
    if (row == nullptr) {
        return desc;
    }
    desc.scriptKind = key.scriptIds[0];
    desc.scriptId = key.scriptIds[1];
    const int32_t rowScript = SceneRowInt(row, kTargetScriptWord);
    if (rowScript != 0) {
        desc.scriptKind = ScriptSystem::MapRowScriptKind(SceneRowShort(row, kTargetScriptKindByte));
        desc.scriptId = rowScript;
    }
    desc.keyKind = 1;
    const int32_t phase = SceneRowInt(row, kTargetPhaseWord);
    if (phase >= 0) {
        desc.keyKind = 2;
        desc.phaseIndex = phase;
    }
    const int32_t occurrence = SceneRowInt(row, kTargetOccurrenceWord);
    if (occurrence >= 0) {
        desc.occurrence = occurrence;
    }
    desc.script = g_scriptSystem != nullptr ? g_scriptSystem->FindScript(desc.scriptKind, desc.scriptId) : nullptr;
    return desc;
}

ScriptNode* FindTargetNode(const ScriptTargetDesc& desc)
{
    if (desc.script == nullptr || desc.script->rootNode == nullptr) {
        return nullptr;
    }
    ScriptNodeKey key;
    key.ids[0] = desc.scriptKind;
    key.ids[1] = desc.scriptId;
    key.ids[2] = desc.phaseIndex;
    // An occurrence counts the step nodes under the named node (their first three ids match).
    key.kind = desc.occurrence >= 0 ? 3 : desc.keyKind;
    return FindNodeByKey(*desc.script->rootNode, key, desc.occurrence);
}

void VisitTarget(const TargetKey& key, TargetVisitor& visitor)
{
    switch (key.kind) {
    case TargetKey::kKindScriptNode:
        if (ScriptNode* node = FindKeyNode(key)) {
            VisitNodeTargets(*node, visitor);
        }
        return;
    case TargetKey::kKindScripts:
        if (g_scriptSystem != nullptr) {
            for (int32_t kind = 0; kind < ScriptSystem::kScriptKindCount; ++kind) {
                if (SceneScript* script = g_scriptSystem->FindScript(kind, key.id)) {
                    visitor.VisitScript(*script);
                }
            }
        }
        return;
    case TargetKey::kKindEntity:
    case TargetKey::kKindPartyCharacter:
    case TargetKey::kKindLayoutId:
        if (key.id != 0) {
            visitor.VisitReference(DirectReference(key));
        } else if (key.usePlayer) {
            EntityHandleRef player = AcquireControlledCharacter();
            Entity* entity = player.Get() != nullptr ? player.Get()->GetEntity() : nullptr;
            if (entity != nullptr) {
                EntityReference reference;
                EntityReference::FromEntity(&reference, *entity);
                visitor.VisitReference(reference);
            }
        }
        return;
    default:
        return;
    }
}

void VisitTargetLists(const TargetKey& key, int32_t mode, TargetVisitor& visitor)
{
    if (key.kind == TargetKey::kKindScriptNode) {
        ScriptNode* node = FindKeyNode(key);
        if (node == nullptr) {
            return;
        }
        if (mode == 0) {
            VisitNodeTargets(*node, visitor);
        } else if (mode == 1) {
            WalkSubtree(*node, [&](ScriptNode& visited) {
                for (const EntityReference& reference : visited.layoutReferences) {
                    visitor.VisitReference(reference);
                }
                return true;
            });
        } else if (mode == 2) {
            for (uint32_t list = 0; list < ScriptNode::kTimedListCount; ++list) {
                VisitTimedLists(*node, list, [&](const EntityReference& reference, uint32_t which) {
                    visitor.VisitTimedEntry(reference, which);
                });
            }
        }
        return;
    }
    if ((key.kind == TargetKey::kKindLayoutId || key.kind == TargetKey::kKindEntity) && key.id != 0 &&
        g_placedObjectRegistry != nullptr) {
        if (const PlacedObjectPart* part = g_placedObjectRegistry->FindPartChecked(uint32_t(key.id))) {
            visitor.VisitPart(*part);
        }
    }
}

uint32_t ApplyTableGroups(ScriptNode& node, const int32_t scriptIds[2], uint32_t groupId)
{
    DataTable* table = FindSceneTable(kKeyedGroupTable);
    if (table == nullptr || groupId == 0) {
        return 0;
    }
    const DataRowSpan rows = table->GetGroupRows(groupId);
    uint32_t appended = 0;
    for (uint32_t i = 0; i < rows.count; ++i) {
        const DataRow* row = &rows.first[i];
        TargetKey firstKey;
        firstKey.kind = SceneRowShort(row, kFirstKindByte);
        firstKey.scriptIds[0] = scriptIds[0];
        firstKey.scriptIds[1] = scriptIds[1];
        firstKey.id = SceneRowInt(row, kFirstIdWord);
        ReferenceGatherer first;
        VisitTarget(firstKey, first);
        if (first.references.empty()) {
            continue;
        }
        const EntityReference firstReference = first.references.front();
        // A party first reference cannot be in the node: the node test moves to the second ones.
        const bool partyFirst = firstReference.kind == EntityReference::kKindPartyCharacter;
        if (!partyFirst && !FindReference(node, firstReference)) {
            continue;
        }
        TargetKey secondKey = firstKey;
        secondKey.kind = SceneRowShort(row, kSecondKindByte);
        secondKey.id = SceneRowInt(row, kSecondIdWord);
        ReferenceGatherer second;
        VisitTarget(secondKey, second);
        for (const EntityReference& reference : second.references) {
            if (partyFirst && !FindReference(node, reference)) {
                continue;
            }
            NodeKeyedEntry entry;
            entry.reference = reference;
            entry.first = firstReference;
            entry.a = SceneRowByte(row, kOptionByteA);
            entry.b = SceneRowByte(row, kOptionByteB);
            if (node.AddKeyedEntry(entry)) {
                ++appended;
            }
        }
    }
    return appended;
}

#include "entity/scene/ScriptNode.h"

#include "entity/scene/NodeElementSet.h"
#include "entity/scene/PlacedObjectCollector.h"
#include "entity/scene/QuestObjectSettings.h"
#include "entity/scene/SceneControllerRequestList.h"

bool ScriptNodeKey::operator==(const ScriptNodeKey& other) const
{
    if (kind != other.kind) {
        return false;
    }
    for (uint32_t i = 0; i < IdCount(kind); ++i) {
        if (ids[i] != other.ids[i]) {
            return false;
        }
    }
    return true;
}

NodeConditionRecord::NodeConditionRecord() = default;
NodeConditionRecord::~NodeConditionRecord() = default;

ScriptNode::ScriptNode() = default;
ScriptNode::~ScriptNode() { ReleasePayloads(); }

void ScriptNode::Init()
{
    ReleasePayloads();
    key = ScriptNodeKey{};
    indexInParent = 0;
    nodeId = 0;
    children.clear();
}

bool ScriptNode::AttachTo(ScriptNode& parent)
{
    if (parent.children.size() >= kMaxChildren) {
        return false;
    }
    indexInParent = uint32_t(parent.children.size());
    parent.children.push_back(this);
    const uint32_t count = ScriptNodeKey::IdCount(parent.key.kind);
    for (uint32_t i = 0; i < count; ++i) {
        key.ids[i] = parent.key.ids[i];
    }
    return true;
}

void ScriptNode::FreeChildLinks() { children.clear(); }

void ScriptNode::ReleasePayloads()
{
    if (elements != nullptr) {
        elements->Clear();
        elements.reset();
    }
    phaseRequests.reset();
    while (!conditionRecords.empty()) {
        NodeConditionRecord& record = *conditionRecords.back();
        record.itemCount = 0;
        if (record.requests != nullptr) {
            record.requests->Destroy();
        }
        conditionRecords.pop_back();
    }
    partLists.Clear();
    referenceEntries.clear();
    flagList.clear();
    tagList.clear();
    keyedEntries.clear();
    entityReferences.clear();
    handlerEntries.clear();
    for (std::vector<EntityReference>& list : timedLists) {
        list.clear();
    }
    objectRequests.reset();
    if (settingGroups != nullptr) {
        settingGroups->Clear();
        settingGroups.reset();
    }
    if (collector != nullptr) {
        collector->Trim();
        collector.reset();
    }
}

bool ScriptNode::AddEntityReference(const EntityReference& reference)
{
    if (entityReferences.size() >= kMaxEntityReferences) {
        return false;
    }
    entityReferences.push_back(reference);
    return true;
}

bool ScriptNode::AddKeyedEntry(const NodeKeyedEntry& entry)
{
    if (keyedEntries.size() >= kMaxKeyedEntries) {
        return false;
    }
    keyedEntries.push_back(entry);
    return true;
}

bool ScriptNode::AddReferenceEntry(const NodeReferenceEntry& entry)
{
    if (referenceEntries.size() >= kMaxReferenceEntries) {
        return false;
    }
    referenceEntries.push_back(entry);
    return true;
}

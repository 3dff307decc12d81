#include "entity/scene/NodeBuildQuery.h"

#include <algorithm>
#include <memory>
#include <new>

#include "entity/scene/NodePartLists.h"
#include "entity/scene/SceneControllerRequestList.h"
#include "entity/scene/ScriptNode.h"
#include "entity/scene/ScriptNodeLevels.h"
#include "entity/scene/ScriptNodeWalks.h"
#include "entity/scene/ScriptTarget.h"
#include "world/PlacedObjectRegistry.h"

namespace {

// A key {0, mode}: eight zero bytes, then the 32-bit mode.
SceneControllerKey ModeKey(uint32_t mode)
{
    SceneControllerKey key;
    key.words[2] = mode;
    return key;
}

}  // namespace

void NodeBuildQuery::Configure(const NodeBuildQueryDesc& desc)
{
    m_owner = desc.owner;
    m_value = desc.value;
    std::copy(desc.word, desc.word + 4, m_word);
    m_collector.SetFilter(desc.filter);
    const size_t groupCount = std::min<size_t>(desc.groupIds.size(), NodeBuildQueryDesc::kMaxGroups);
    m_groups.reserve(groupCount);
    for (size_t i = 0; i < groupCount; ++i) {
        GroupRecord record;
        record.groupId = desc.groupIds[i];
        m_collector.CollectGroup(record.groupId, &record.first, &record.count);
        m_groups.push_back(record);
    }
}

uint32_t NodeBuildQuery::BuildNode(const NodeBuildDesc& desc)
{
    if (desc.node == nullptr) {
        return 0;
    }
    ScriptNode& node = *desc.node;
    m_requestsEnabled = desc.requestsEnabled;
    m_optionA = desc.optionA;
    m_optionB = desc.optionB;
    node.collector = std::make_unique<PlacedObjectCollector>();
    for (const GroupRecord& record : m_groups) {
        if (std::find(desc.groupIds.begin(), desc.groupIds.end(), record.groupId) == desc.groupIds.end()) {
            continue;
        }
        const auto& entries = m_collector.GetEntries();
        for (uint32_t i = record.first; i < record.first + record.count && i < entries.size(); ++i) {
            node.collector->Append(entries[i]);
        }
    }
    for (const CollectedPart& entry : node.collector->GetEntries()) {
        const uint32_t code = File(node, entry);
        if (code != 0) {
            return code;
        }
    }
    if (desc.target != nullptr && m_owner != nullptr) {
        BuildTargetSet(*m_owner, node, *desc.target, desc.data);
    }
    for (uint32_t id : desc.referenceIds) {
        const PlacedObjectPart* part =
            g_placedObjectRegistry != nullptr ? g_placedObjectRegistry->FindPartChecked(id) : nullptr;
        node.AddReferenceEntry({id, part});
    }
    if (!desc.tableIds.empty() && node.flagList.empty()) {
        node.flagList.push_back(desc.tableIds.front());
        const int32_t scriptIds[2] = {m_owner != nullptr ? m_owner->key.ids[0] : 0,
                                      m_owner != nullptr ? m_owner->key.ids[1] : 0};
        ApplyTableGroups(node, scriptIds, desc.tableIds.front());
    }
    return 0;
}

uint32_t NodeBuildQuery::File(ScriptNode& node, const CollectedPart& entry)
{
    int32_t list = -1;
    switch (entry.category) {
    case 0:
    case 2:
        if (m_requests != nullptr && m_requestsEnabled && entry.part != nullptr) {
            PlacedObjectNotice notice;
            notice.part = entry.part;
            m_requests->OnPlacedObjectNotice(uint32_t(entry.category), notice);
            if (entry.category == 2) {
                m_requests->SetBindingKey(3, entry.layoutId, ModeKey(3));
            }
            if (m_optionA || m_optionB) {
                const uint32_t mode = m_optionA && m_optionB ? 7u : (m_optionA ? 5u : 6u);
                m_requests->SetBindingKey(2, entry.layoutId, ModeKey(mode));
            }
        }
        return 0;
    case 1:
        if (m_layoutIds.size() < kMaxLayoutIds) {
            m_layoutIds.push_back(entry.layoutId);
        }
        return 0;
    case 3:
        list = NodePartLists::ListOfSubKind(
            entry.part != nullptr ? PlacedObjectSubKindIndex(entry.part->GetSubKind()) : PlacedObjectCollector::kSubKindNone);
        break;
    case 5:
    case 6:
    case 9:
    case 10:
        list = NodePartLists::ListOfCategory(uint32_t(entry.category));
        break;
    default:
        return 0;
    }
    if (list >= 0 && node.partLists.Add(list, {entry.part, entry.layoutId}) != 0) {
        // A full list refuses the part; the build goes on.
        ++m_refused;
    }
    return 0;
}

void NodeBuildQuery::Refresh()
{
    m_collector.Trim();
    m_groups.shrink_to_fit();
    if (m_owner == nullptr) {
        return;
    }
    if (m_refreshPending) {
        m_refreshPending = false;
        std::vector<EntityReference> keys;
        CollectReferenceKeys(*m_owner, &keys);
        for (ScriptNode* child : m_owner->children) {
            child->entityReferences.clear();
            for (const EntityReference& key : keys) {
                child->AddEntityReference(key);
            }
        }
    }
    Announce(*m_owner);
}

SceneControllerRequestList* CreateControllerRequestList(std::unique_ptr<SceneControllerRequestList>& slot)
{
    slot.reset(new (std::nothrow) SceneControllerRequestList());
    if (slot != nullptr) {
        slot->pendingWord = 1;
    }
    return slot.get();
}

#pragma once
// NodeBuildQuery: files the placed objects of a script's groups into its nodes. Configure collects
// the parts of every group once; BuildNode then hands each part that belongs to a node to the
// callback of its category: gates and model-variant objects go to the request list the query
// files into, spawn parts to the query's id list, category-3 parts to the node's list of their
// sub-kind, and the parts of categories 5, 6, 9 and 10 to the node's list of that category. Made
// by its script; main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "entity/scene/PlacedObjectCollector.h"

class ScriptNode;
class SceneControllerRequestList;
struct NodeTargetDesc;

struct NodeBuildQueryDesc {
    static constexpr uint32_t kMaxGroups = 32;
    ScriptNode* owner = nullptr;
    std::vector<uint32_t> groupIds;  // at most 32 are used
    PlacedObjectFilter filter{};
    uint64_t value = 0;
    uint32_t word[4] = {12, 0x1B7F, 0, 0};
};

struct NodeBuildDesc {
    ScriptNode* node = nullptr;
    // The groups whose parts belong to the node.
    std::vector<uint32_t> groupIds;
    const NodeTargetDesc* target = nullptr;
    int32_t data = 0;
    std::vector<uint32_t> referenceIds;
    std::vector<uint32_t> tableIds;
    bool requestsEnabled = false;
    bool optionA = false;
    bool optionB = false;
};

class NodeBuildQuery {
public:
    static constexpr uint32_t kMaxLayoutIds = 64;

    void Configure(const NodeBuildQueryDesc& desc);
    // 0, or the code with which a category callback stopped the build.
    uint32_t BuildNode(const NodeBuildDesc& desc);
    // Trims the collector and, when a refresh is pending, hands the root's reference keys to its
    // children; then announces the root.
    void Refresh();

    // The list that gates and model-variant objects are filed into (not owned); setting it marks a
    // refresh pending.
    void SetRequestList(SceneControllerRequestList* list)
    {
        m_requests = list;
        m_refreshPending = true;
    }
    // Empties the slot once the phase that owns the list is configured (a pending refresh stays).
    void ClearRequestList() { m_requests = nullptr; }
    SceneControllerRequestList* GetRequestList() const { return m_requests; }
    bool IsRefreshPending() const { return m_refreshPending; }
    const std::vector<uint32_t>& GetLayoutIds() const { return m_layoutIds; }
    const PlacedObjectCollector& GetCollector() const { return m_collector; }
    ScriptNode* GetOwner() const { return m_owner; }
    // Parts refused by a full part list in the builds so far.
    uint32_t GetRefusedCount() const { return m_refused; }

private:
    struct GroupRecord {
        uint32_t groupId = 0;
        uint32_t first = 0;
        uint32_t count = 0;
    };
    uint32_t File(ScriptNode& node, const CollectedPart& entry);

    ScriptNode* m_owner = nullptr;
    PlacedObjectCollector m_collector;
    std::vector<GroupRecord> m_groups;
    uint64_t m_value = 0;
    uint32_t m_word[4] = {};
    std::vector<uint32_t> m_layoutIds;
    SceneControllerRequestList* m_requests = nullptr;
    bool m_refreshPending = false;
    bool m_requestsEnabled = false;
    bool m_optionA = false;
    bool m_optionB = false;
    uint32_t m_refused = 0;
};

// Makes an empty request list (no entries, no pending keys, pending word 1, no party mark) in the
// slot, which must be empty; the list, or null when it cannot be allocated.
SceneControllerRequestList* CreateControllerRequestList(std::unique_ptr<SceneControllerRequestList>& slot);

#include "entity/scene/NodeElementSet.h"

#include "world/PlacedObjectRegistry.h"

namespace {

// The target of a placed-object id: kind 2003 objects whose first field is 19 are addressed by
// their data id, the others by the id itself.
NodeTarget TargetOfId(uint32_t id, const uint8_t options[2])
{
    NodeTarget target;
    target.reference.id = int32_t(id);
    target.reference.kind = EntityReference::kKindLayoutId;
    const PlacedObjectPart* part = g_placedObjectRegistry != nullptr ? g_placedObjectRegistry->FindPartChecked(id) : nullptr;
    if (part != nullptr && part->GetKind() == 2003 && part->GetSubKind() == 19 && part->GetLinkedObjectId() != 0) {
        target.reference.id = int32_t(part->GetLinkedObjectId());
    }
    target.options[0] = options[0];
    target.options[1] = options[1];
    return target;
}

}  // namespace

bool NodeElementSet::Build(NodeElementSetDesc& desc)
{
    owner = desc.owner;
    value = desc.value;
    targets.reserve(desc.ids.size());
    for (uint32_t id : desc.ids) {
        targets.push_back(TargetOfId(id, desc.idOptions));
    }
    if (targets.empty()) {
        return false;
    }
    for (NodeConditionDesc& conditionDesc : desc.conditions) {
        std::unique_ptr<ConditionElement> condition;
        if (conditionDesc.kind == 0) {
            condition = std::make_unique<ValueCondition>();
        } else if (conditionDesc.kind == 1) {
            auto group = std::make_unique<TargetGroupCondition>();
            for (auto& child : conditionDesc.children) {
                group->AddChild(std::move(child));
            }
            condition = std::move(group);
        } else {
            continue;
        }
        condition->ownerValue = value;
        for (const NodeTarget& target : targets) {
            condition->targets.push_back(target.reference);
        }
        condition->Init(conditionDesc.payload);
        conditions.push_back(std::move(condition));
    }
    if (conditions.empty()) {
        return false;
    }
    for (const NodeActionDesc& actionDesc : desc.actions) {
        std::unique_ptr<ActionElement> action;
        if (actionDesc.kind == 0) {
            auto wave = std::make_unique<WaveElement>();
            wave->driver = actionDesc.driver;
            action = std::move(wave);
        } else if (actionDesc.kind == 1) {
            auto respawn = std::make_unique<RespawnElement>();
            respawn->providers = actionDesc.providers;
            respawn->providerCount = actionDesc.providerCount;
            action = std::move(respawn);
        } else {
            continue;
        }
        action->index = actionDesc.index;
        action->value = value;
        action->entries = desc.entries;
        action->listener = actionDesc.listener;
        action->Init(actionDesc.row);
        actions.push_back(std::move(action));
    }
    return !actions.empty();
}

void NodeElementSet::Clear()
{
    for (auto& action : actions) {
        action->Reset();
    }
    for (auto& condition : conditions) {
        condition->Reset();
    }
    actions.clear();
    conditions.clear();
    targets.clear();
    targets.shrink_to_fit();
    flags = 0;
}

void NodeElementSet::Command(int32_t command)
{
    counter = 0;
    constexpr size_t kLogLength = 16;
    if (commandLog.size() >= kLogLength) {
        commandLog.erase(commandLog.begin());
    }
    commandLog.push_back(command);
    for (auto& action : actions) {
        action->Command(command);
    }
}

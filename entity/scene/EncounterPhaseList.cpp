#include "entity/scene/EncounterPhaseList.h"

#include <algorithm>
#include <memory>
#include <new>

#include "entity/scene/EncounterNotifier.h"
#include "entity/scene/NodeBuildQuery.h"
#include "entity/scene/SceneControllerRequestList.h"
#include "entity/scene/ScriptNodeWalks.h"
#include "story/ScriptConditionFactory.h"
#include "story/ScriptSystem.h"

bool EncounterPhaseList::AddPhase(const EncounterPhaseDesc& desc)
{
    auto* phase = new (std::nothrow) EncounterPhase(desc.owner, uint32_t(count), desc.counted);
    if (phase == nullptr) {
        return false;
    }
    phase->root.key.kind = 2;
    if (desc.owner != nullptr && desc.owner->scope != nullptr) {
        phase->root.AttachTo(*desc.owner->scope);
        phase->root.indexInParent = uint32_t(count);
    }
    // A phase is found by its script's two ids and its index.
    phase->root.key.ids[2] = int32_t(count);
    if (desc.counted) {
        CreateControllerRequestList(phase->root.phaseRequests);
    }
    if (desc.tagged) {
        phase->root.tagList.push_back(desc.tag);
    }
    if (count < kMaxPhases) {
        phase->AddRef();
        phases[count++] = phase;
        // Only a phase that is kept hands its list to the builder: a dropped phase takes its list
        // with it.
        if (phase->root.phaseRequests != nullptr && desc.owner != nullptr && desc.owner->builder != nullptr) {
            desc.owner->builder->SetRequestList(phase->root.phaseRequests.get());
        }
    } else if (desc.owner != nullptr && desc.owner->scope != nullptr) {
        // The dropped phase's root leaves the scope tree with it.
        auto& links = desc.owner->scope->children;
        links.erase(std::remove(links.begin(), links.end(), &phase->root), links.end());
    }
    phase->Release();
    return true;
}

bool EncounterPhaseList::AddNodeToLastPhase(const NodeBuildDesc& desc)
{
    EncounterPhase* phase = Last();
    ScriptNode* node = desc.node;
    if (phase == nullptr || node == nullptr || phase->childCount >= EncounterPhase::kMaxChildren) {
        return false;
    }
    if (!node->AttachTo(phase->root)) {
        return false;
    }
    phase->children[phase->childCount++] = node;
    if (phase->owner != nullptr && phase->owner->builder != nullptr) {
        phase->owner->builder->BuildNode(desc);
    }
    return true;
}

void EncounterPhaseList::ConfigureLastPhase(const EncounterPhaseConfig& config)
{
    EncounterPhase* phase = Last();
    if (phase == nullptr) {
        return;
    }
    phase->kind = config.kind;
    std::copy(config.pairs, config.pairs + 3, phase->pairs);
    phase->optionA = config.optionA;
    phase->optionB = config.optionB;
    if (phase->owner != nullptr && phase->owner->builder != nullptr) {
        phase->owner->builder->ClearRequestList();
    }
    phase->SetupTasks(config.tasks);
    phase->SetFlag(EncounterPhase::kUsesNotifier, config.useNotices);
    phase->usesNotices = config.useNotices;
    phase->SetFlag(EncounterPhase::kNoticesAllowed, !phase->Flag(EncounterPhase::kPairPresent));
}

void EncounterPhaseList::StartAll()
{
    for (uint64_t i = 0; i < count; ++i) {
        EncounterPhase& phase = *phases[i];
        if (phase.kind == 2) {
            bool kind10 = false;
            bool lowKind21 = false;
            for (const EncounterConditionPair& pair : phase.pairs) {
                kind10 = kind10 || pair.kind == 10;
                lowKind21 = lowKind21 || (pair.kind == 21 && pair.value < 6);
            }
            phase.SetFlag(EncounterPhase::kHasKind10, kind10);
            phase.SetFlag(EncounterPhase::kKind10NoB, kind10 && !phase.optionB);
            phase.SetFlag(EncounterPhase::kOptionA, phase.optionA);
            phase.SetFlag(EncounterPhase::kLowKind21, lowKind21);
        }
    }
    for (uint64_t i = 0; i < count; ++i) {
        phases[i]->StartMachine();
    }
}

void EncounterPhaseList::LinkPhases()
{
    for (uint64_t i = 1; i < count; ++i) {
        EncounterPhase& phase = *phases[i];
        phase.previous = phases[i - 1];
        EncounterNotifier* notifier = phase.owner != nullptr ? phase.owner->notifier : nullptr;
        if (phase.previous->Flag(EncounterPhase::kLowKind21) && notifier != nullptr && i < notifier->phases.size()) {
            notifier->phases[uint32_t(i)].noticeEnabled = false;
        }
    }
}

void EncounterPhaseList::DestroyAll()
{
    for (uint64_t i = 0; i < count; ++i) {
        EncounterPhase& phase = *phases[i];
        if (phase.Flag(EncounterPhase::kStarted) && phase.GetState() != 0) {
            phase.ChangeState(0);
        }
        if (g_scriptSystem != nullptr) {
            g_scriptSystem->UnregisterScopeTree(&phase.root);
        }
        for (uint32_t c = phase.childCount; c-- > 0;) {
            if (phase.children[c] != nullptr) {
                phase.children[c]->ReleasePayloads();
                phase.children[c]->FreeChildLinks();
            }
            phase.children[c] = nullptr;
        }
        phase.childCount = 0;
        phase.root.FreeChildLinks();
        if (phase.owner != nullptr && phase.owner->scope != nullptr) {
            auto& links = phase.owner->scope->children;
            links.erase(std::remove(links.begin(), links.end(), &phase.root), links.end());
        }
        phase.root.ReleasePayloads();
    }
    ReleaseAll();
}

void EncounterPhaseList::ReleaseAll()
{
    while (count != 0) {
        --count;
        EncounterPhase* phase = phases[count];
        phases[count] = nullptr;
        if (phase->owner != nullptr && phase->owner->scope != nullptr) {
            auto& links = phase->owner->scope->children;
            links.erase(std::remove(links.begin(), links.end(), &phase->root), links.end());
        }
        phase->Release();
    }
}

void EncounterPhaseList::ApplyRanges(const EncounterRange& range)
{
    for (uint64_t i = 0; i < count; ++i) {
        const int64_t index = int64_t(i);
        phases[i]->ApplyRange(range.taskStop >= index, range.treeReset >= index, range.activation >= index, range.passA,
                              range.modeA, range.modeB, range.closeNotice);
    }
}

void EncounterPhaseList::ApplyCommand(const EncounterPhaseCommand& command)
{
    if (count == 0) {
        return;
    }
    // Phase numbers past the list act on its last phase.
    const uint64_t n = std::min<uint64_t>(uint64_t(std::max(command.phase, 0)), count - 1);
    for (uint64_t i = 0; i < count; ++i) {
        EncounterPhase::Command sent;
        sent.target = command.target;
        sent.fallback = command.fallback;
        if (command.allPhases) {
            sent.isLast = int64_t(i) == int64_t(command.phase);
        } else if (command.upTo || command.upToThen5) {
            if (command.upTo && command.wholeRange && uint64_t(std::max(command.phase, 0)) >= count) {
                sent.upTo = true;
            } else if (i <= n) {
                sent.upTo = true;
                sent.isLast = i == n;
            } else if (command.upTo) {
                sent.target = 1;
            } else {
                sent.target = 5;
                sent.resend = command.resendAfter;
            }
        }
        phases[i]->ApplyCommand(sent);
    }
}

void EncounterPhaseList::SendUpdateCheck()
{
    for (uint64_t i = 0; i < count; ++i) {
        if (!phases[i]->Flag(EncounterPhase::kIdle)) {
            phases[i]->Send(3, nullptr);
        }
    }
}

void EncounterPhaseList::Update(DeltaTimer& timer)
{
    for (uint64_t i = 0; i < count; ++i) {
        if (phases[i]->kind == 2 && phases[i]->Flag(EncounterPhase::kConditionUpdates)) {
            phases[i]->UpdateConditions(timer);
        }
    }
    for (uint64_t i = 0; i < count; ++i) {
        if (phases[i]->Flag(EncounterPhase::kFrameUpdates)) {
            phases[i]->Send(StateMachine::kEventUpdate, &timer);
        }
    }
}

void EncounterPhaseList::OnGameEvent(const GameEvent& event)
{
    for (uint64_t i = 0; i < count; ++i) {
        if (phases[i]->kind == 2 && phases[i]->Flag(EncounterPhase::kConditionEvents)) {
            phases[i]->PassEventToConditions(event);
        }
    }
}

EncounterTotals EncounterPhaseList::CountTotals(int32_t upTo)
{
    EncounterTotals totals;
    if (upTo < 0) {
        return totals;
    }
    bool adding = true;
    for (uint64_t i = 0; i < count; ++i) {
        const bool counted = phases[i]->Recount();
        if (!counted) {
            adding = false;
            totals.complete = false;
        }
        if (!adding) {
            continue;
        }
        totals.total += phases[i]->total;
        totals.alive += phases[i]->alive;
        totals.kinds |= phases[i]->kinds;
        if (int64_t(i) <= int64_t(upTo)) {
            totals.aliveUpTo += phases[i]->alive;
        }
    }
    return totals;
}

void EncounterPhaseList::EnterPhaseNotice(uint32_t index)
{
    if (index >= count) {
        return;
    }
    EncounterPhase& phase = *phases[index];
    if (phase.usesNotices && phase.owner != nullptr && phase.owner->notifier != nullptr) {
        phase.owner->notifier->EnterPhase(index, true, false);
    }
}

void EncounterPhaseList::SetHold(bool on)
{
    for (uint64_t i = 0; i < count; ++i) {
        if (!on || phases[i]->Flag(EncounterPhase::kHoldSet)) {
            phases[i]->SetFlag(EncounterPhase::kHold, on);
        }
    }
}

bool EncounterPhaseList::FindDoneCondition(uint32_t from, uint32_t* index) const
{
    for (uint64_t i = from; i < count; ++i) {
        const EncounterPhase& phase = *phases[i];
        if (phase.kind == 2 && phase.Flag(EncounterPhase::kHasKind10) && phase.AnyConditionDone(10)) {
            *index = uint32_t(i + 1);
            return true;
        }
    }
    return false;
}

bool EncounterPhaseList::IsBusy(uint32_t index) const
{
    if (index >= count) {
        return false;
    }
    const EncounterPhase& phase = *phases[index];
    if (phase.kind == 1) {
        return phase.Flag(EncounterPhase::kBusy);
    }
    return phase.kind == 2 && phase.AnyConditionBusy();
}

uint8_t EncounterPhaseList::HighestLevel(int32_t upTo) const
{
    uint8_t highest = 0;
    for (int64_t i = 0; i <= int64_t(upTo) && i < int64_t(count); ++i) {
        EncounterPhase* phase = phases[i];
        phase->AddRef();
        highest = std::max(highest, phase->level);
        phase->Release();
    }
    return highest;
}

bool EncounterPhaseList::FindValue(int32_t upTo, int32_t value) const
{
    bool found = false;
    for (int64_t i = 0; i <= int64_t(upTo) && i < int64_t(count) && !found; ++i) {
        found = !WalkSubtree(phases[i]->root, [value](ScriptNode& node) { return node.value != value; });
    }
    return found;
}

void EncounterPhaseList::RegisterTrees(bool on)
{
    if (g_scriptSystem == nullptr) {
        return;
    }
    for (uint64_t i = 0; i < count; ++i) {
        if (on) {
            g_scriptSystem->RegisterScopeTree(&phases[i]->root);
        } else {
            g_scriptSystem->UnregisterScopeTree(&phases[i]->root);
        }
    }
}

void EncounterPhaseList::ForEachRoot(int32_t value)
{
    for (uint64_t i = 0; i < count; ++i) {
        phases[i]->VisitRoot(value);
    }
}

template <class Test>
bool EncounterPhaseList::Range(int32_t upTo, bool all, Test&& test, uint32_t* tested) const
{
    if (tested != nullptr) {
        *tested = 0;
    }
    if (count == 0 || upTo < 0) {
        return false;
    }
    const int64_t last = std::min<int64_t>(upTo, int64_t(count) - 1);
    for (int64_t i = 0; i <= last; ++i) {
        EncounterPhase* phase = phases[i];
        phase->AddRef();
        const bool passes = test(*phase);
        phase->Release();
        if (tested != nullptr) {
            ++*tested;
        }
        if (all && !passes) {
            return false;
        }
        if (!all && passes) {
            return true;
        }
    }
    return all;
}

bool EncounterPhaseList::AllOf(int32_t upTo, uint32_t flag, uint32_t* tested) const
{
    return Range(upTo, true, [flag](const EncounterPhase& phase) { return phase.Flag(flag); }, tested);
}

bool EncounterPhaseList::AnyOf(int32_t upTo, uint32_t flag, uint32_t* tested) const
{
    return Range(upTo, false, [flag](const EncounterPhase& phase) { return phase.Flag(flag); }, tested);
}

bool EncounterPhaseList::AnyTaskPairPending(int32_t upTo) const
{
    return Range(upTo, false, [](const EncounterPhase& phase) { return phase.IsTaskPairPending(); }, nullptr);
}

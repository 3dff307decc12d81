#include "entity/scene/SequenceCommands.h"

#include "ai/AiCombatComponent.h"
#include "data/tables/DataTable.h"
#include "data/tables/DataTableManager.h"
#include "entity/core/Entity.h"
#include "entity/core/EntityHandle.h"
#include "entity/core/EntityHandleRegistry.h"
#include "entity/core/StandInComponents.h"
#include "game/services/CommandSequenceFactory.h"
#include "gameplay/PartySystem.h"
#include "story/PartyTalkManager.h"
#include "story/SceneScript.h"
#include "story/ScoreManager.h"
#include "story/ScriptSystem.h"
#include "ui/UiFlowManager.h"
#include "world/MapManager.h"
#include "world/PlacedObjectRegistry.h"

namespace {

constexpr int32_t kGroupTableId = 299;
constexpr uint32_t kGroupMapKey = 1;
constexpr uint32_t kGroupMemberKind = 1015;
constexpr int32_t kSceneScriptKind = 2;
constexpr uint32_t kSceneScriptCommand = 8;
constexpr uint32_t kPartyFlagBit3 = 1u << 3;

CharacterDefinitionLookup g_characterDefinitionLookup = nullptr;

EntityHandleRef AcquireEntity(uint32_t id)
{
    if (id == 0 || g_entityHandleRegistry == nullptr) {
        return EntityHandleRef();
    }
    return g_entityHandleRegistry->AcquireHandle(EntityId(id));
}

bool SendToScripts(const SequenceScriptMessage& message)
{
    return g_scriptSystem != nullptr && g_scriptSystem->SendMessage(message, 0);
}

// The messages that name the step's target and then list their values.
template <uint32_t Type, int32_t... Tail>
class TargetMessageCommand final : public SequenceCommand {
protected:
    bool Start(const SequenceStep& step) override
    {
        SequenceScriptMessage message(Type, ResolveStepTargetReference(step, *GetContext()), true);
        for (int32_t value : {Tail...}) {
            message.Add(Resolve(value, step));
        }
        SendToScripts(message);
        return false;
    }

private:
    // Placeholders -1, -2 stand for P1 and P2; -3 for P1 != 0; other values go as they are.
    static int32_t Resolve(int32_t value, const SequenceStep& step)
    {
        switch (value) {
        case -1: return step.P1();
        case -2: return step.P2();
        case -3: return step.P1() != 0 ? 1 : 0;
        default: return value;
        }
    }
};

constexpr int32_t kP1 = -1;
constexpr int32_t kP2 = -2;
constexpr int32_t kP1Set = -3;

// 16: message 4 {flag-change word 0x820, target}.
class FlagChangeMessageCommand final : public SequenceCommand {
protected:
    bool Start(const SequenceStep& step) override
    {
        SequenceScriptMessage message(4, ResolveStepTargetReference(step, *GetContext()), true);
        message.Add(0x820);
        SendToScripts(message);
        return false;
    }
};

// 30: message 34 {script kind, script id, P1}.
class ScriptValueMessageCommand final : public SequenceCommand {
protected:
    bool Start(const SequenceStep& step) override
    {
        SequenceScriptMessage message(34, EntityReference{}, false);
        message.Add(GetContext()->GetScriptKind()).Add(GetContext()->GetScriptId()).Add(step.P1());
        SendToScripts(message);
        return false;
    }
};

// 21: message 7 to the target, or to each kind-1015 member of a group of placed objects.
class GroupMessageCommand final : public SequenceCommand {
protected:
    bool Start(const SequenceStep& step) override
    {
        const int32_t flag = (step.P2() != 0 || GetContext()->GetFilterA() != 0) ? 1 : 0;
        if (step.layoutId != 0) {
            Send(EntityReference{step.layoutId, EntityReference::kKindLayoutId, 0}, step.P1(), flag);
            return false;
        }
        const DataTableManager* tables = DataTableManager::Get();
        const DataTable* table = tables != nullptr ? tables->FindTable(kGroupTableId) : nullptr;
        if (table == nullptr || !table->IsUsable() || step.groupId == 0 ||
            table->FindRow(static_cast<uint32_t>(step.groupId)) == nullptr || g_placedObjectRegistry == nullptr) {
            return false;
        }
        // The group map is keyed by 1 whatever the row holds.
        const std::vector<uint32_t>* members = g_placedObjectRegistry->FindGroup(kGroupMapKey);
        if (members == nullptr) {
            return false;
        }
        for (uint32_t layoutId : *members) {
            const PlacedObjectPart* part = g_placedObjectRegistry->FindPartChecked(layoutId);
            if (part == nullptr || part->GetKind() != kGroupMemberKind) {
                continue;
            }
            const int32_t id = static_cast<int32_t>(part->GetLayoutId());
            Send(id != 0 ? EntityReference{id, EntityReference::kKindLayoutId, 0} : EntityReference{}, step.P1(), flag);
        }
        return false;
    }

private:
    static void Send(const EntityReference& target, int32_t p1, int32_t flag)
    {
        SequenceScriptMessage message(7, target, true);
        message.Add(p1 & 0xFF).Add(0).Add(flag);
        SendToScripts(message);
    }
};

// 4: a party talk, started once the talk gate opens; runs until the talk ends.
class PartyTalkCommand final : public SequenceCommand, private PartyTalkListener {
public:
    ~PartyTalkCommand() override
    {
        if (m_started && g_partyTalkManager != nullptr) {
            g_partyTalkManager->RemoveListener(this);
        }
    }

protected:
    bool Start(const SequenceStep& step) override
    {
        m_talkId = step.P1();
        TryStart();
        return m_talkId != 0;
    }
    bool Update(float) override
    {
        if (!m_started) {
            TryStart();
        }
        return m_talkId != 0;
    }

private:
    void TryStart()
    {
        if (!IsScriptTalkGateOpen()) {
            return;
        }
        if (g_partyTalkManager != nullptr && g_partyTalkManager->StartTalk(m_talkId, 0, this)) {
            m_started = true;
        } else {
            m_talkId = 0;
        }
    }
    void OnTalkEnded(int32_t talkId) override
    {
        if (talkId == m_talkId) {
            m_talkId = 0;
        }
    }

    int32_t m_talkId = 0;
    bool m_started = false;
};

// 6: the target character's AI combat decision starts over.
class ResetAiDecisionCommand final : public SequenceCommand {
protected:
    bool Start(const SequenceStep& step) override
    {
        EntityHandleRef handle = AcquireEntity(ResolveStepTargetEntity(step, *GetContext()));
        if (handle.IsValid()) {
            if (AiCombatComponent* combat = handle->GetAiCombatComponent()) {
                combat->ResetDecision();
            }
        }
        return false;
    }
};

// 11: a party change, waited for until the party system has made it.
class PartyChangeCommand final : public SequenceCommand, private PartyChangeListener {
public:
    ~PartyChangeCommand() override
    {
        if (m_registered && g_partySystem != nullptr) {
            g_partySystem->RemoveChangeListener(this);
        }
    }

protected:
    bool Start(const SequenceStep& step) override
    {
        if (g_partySystem == nullptr) {
            return false;
        }
        m_registered = true;
        m_waiting = true;
        g_partySystem->AddChangeListener(this);
        g_partySystem->RequestPartySetting(step.P1());
        return m_waiting;
    }
    bool Update(float) override { return m_waiting; }

private:
    void OnPartyChanged() override { m_waiting = false; }

    bool m_registered = false;
    bool m_waiting = false;
};

// 14: the target stands on the main part of the placed object with layout id P1.
class PlaceOnPartCommand final : public SequenceCommand {
protected:
    bool Start(const SequenceStep& step) override
    {
        const PlacedObjectPart* part = g_placedObjectRegistry != nullptr
                                           ? g_placedObjectRegistry->FindPartChecked(static_cast<uint32_t>(step.P1()))
                                           : nullptr;
        EntityHandleRef handle = AcquireEntity(ResolveStepTargetEntity(step, *GetContext()));
        if (part != nullptr && handle.IsValid()) {
            handle->GetEntity()->SetWorldTransform(part->position, part->rotation, 0);
        }
        return false;
    }
};

// 17: the party is placed by placement row P1.
class PartyPlacementCommand final : public SequenceCommand {
protected:
    bool Start(const SequenceStep& step) override
    {
        if (g_partySystem != nullptr) {
            g_partySystem->PlaceMembers(step.P1(), (g_partySystem->Flags() & kPartyFlagBit3) != 0,
                                        g_partySystem->GetStoredValue());
        }
        return false;
    }
};

// 22: a counting score starts over.
class ScoreRestartCommand final : public SequenceCommand {
protected:
    bool Start(const SequenceStep&) override
    {
        if (g_scoreManager != nullptr && g_scoreManager->IsCounting()) {
            g_scoreManager->StopCounting();
            g_scoreManager->StartCounting();
        }
        return false;
    }
};

SceneScript* ContextScript(const SequenceRunnerContext& context)
{
    return g_scriptSystem != nullptr ? g_scriptSystem->FindScript(context.GetScriptKind(), context.GetScriptId())
                                     : nullptr;
}

// 25: a command to the scene script P1.
class SceneScriptCommand final : public SequenceCommand {
protected:
    bool Start(const SequenceStep& step) override
    {
        if (SceneScript* script =
                g_scriptSystem != nullptr ? g_scriptSystem->FindScript(kSceneScriptKind, step.P1()) : nullptr) {
            script->OnCommand(kSceneScriptCommand);
        }
        return false;
    }
};

// 26: the context script's spawn-group members of the target get (P1 != 0) or lose flag 0x80.
class SpawnGroupFlagCommand final : public SequenceCommand {
protected:
    bool Start(const SequenceStep& step) override
    {
        SceneScript* script = ContextScript(*GetContext());
        const uint32_t target = ResolveStepTargetEntity(step, *GetContext());
        if (script != nullptr && AcquireEntity(target).IsValid()) {
            script->SetSpawnGroupMemberFlag(target, step.P1() != 0);
        }
        return false;
    }
};

// 32 and 33: the context script's hold counter goes up, or down while positive.
template <bool Raise>
class ScriptHoldCommand final : public SequenceCommand {
protected:
    bool Start(const SequenceStep&) override
    {
        if (SceneScript* script = ContextScript(*GetContext())) {
            if (Raise) {
                ++script->holdCounter;
            } else if (script->holdCounter > 0) {
                --script->holdCounter;
            }
        }
        return false;
    }
};

}  // namespace

void SetCharacterDefinitionLookup(CharacterDefinitionLookup lookup)
{
    g_characterDefinitionLookup = lookup;
}

uint32_t ResolveStepTargetEntity(const SequenceStep& step, const SequenceRunnerContext& context)
{
    if (step.characterId != 0) {
        return g_characterDefinitionLookup != nullptr ? g_characterDefinitionLookup(step.characterId) : 0;
    }
    if (step.layoutId != 0) {
        EntityHandleRef handle;
        ResolveLayoutId(&handle, static_cast<uint32_t>(step.layoutId));
        Entity* entity = handle.IsValid() ? handle->GetEntity() : nullptr;
        return entity != nullptr ? entity->GetId() : 0;
    }
    return context.GetDefaultTarget();
}

EntityReference ResolveStepTargetReference(const SequenceStep& step, const SequenceRunnerContext& context)
{
    if (step.characterId != 0) {
        return EntityReference{step.characterId, EntityReference::kKindPartyCharacter, 0};
    }
    if (step.layoutId != 0) {
        return EntityReference{step.layoutId, EntityReference::kKindLayoutId, 0};
    }
    EntityReference reference;
    EntityHandleRef handle = AcquireEntity(context.GetDefaultTarget());
    if (handle.IsValid()) {
        EntityReference::FromEntity(&reference, *handle->GetEntity());
    }
    return reference;
}

bool IsScriptTalkGateOpen()
{
    if (g_scriptSystem != nullptr && g_scriptSystem->HasTalkLock()) {
        return false;
    }
    if (g_mapManager != nullptr && g_mapManager->GetState() != 0 && g_mapManager->GetState() != 4) {
        return false;
    }
    return g_uiFlowManager == nullptr || !g_uiFlowManager->IsBlocking();
}

void RegisterSequenceCommands()
{
    using Factory = CommandSequenceFactory;
    Factory::Register<PartyTalkCommand>(4);
    Factory::Register<ResetAiDecisionCommand>(6);
    Factory::Register<TargetMessageCommand<11, kP1, 1>>(7);
    Factory::Register<TargetMessageCommand<31, kP1>>(8);
    Factory::Register<TargetMessageCommand<27, kP1, kP2>>(10);
    Factory::Register<PartyChangeCommand>(11);
    Factory::Register<TargetMessageCommand<26, kP1>>(12);
    Factory::Register<PlaceOnPartCommand>(14);
    Factory::Register<FlagChangeMessageCommand>(16);
    Factory::Register<PartyPlacementCommand>(17);
    Factory::Register<TargetMessageCommand<29, kP1>>(18);
    Factory::Register<TargetMessageCommand<18, kP1, kP2, 1>>(19);
    Factory::Register<GroupMessageCommand>(21);
    Factory::Register<ScoreRestartCommand>(22);
    Factory::Register<TargetMessageCommand<28, kP1, 1>>(23);
    Factory::Register<TargetMessageCommand<28, kP1, 0>>(24);
    Factory::Register<SceneScriptCommand>(25);
    Factory::Register<SpawnGroupFlagCommand>(26);
    Factory::Register<TargetMessageCommand<15, 2, kP1>>(27);
    Factory::Register<TargetMessageCommand<30, kP1>>(28);
    Factory::Register<TargetMessageCommand<32, kP1Set>>(29);
    Factory::Register<ScriptValueMessageCommand>(30);
    Factory::Register<ScriptHoldCommand<true>>(32);
    Factory::Register<ScriptHoldCommand<false>>(33);
}

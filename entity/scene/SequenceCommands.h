#pragma once
// The commands of command sequences that act on the world: messages to scripts about a step's
// target, party talk, party changes and placement, AI and placement changes, score restarts and
// script holds. RegisterSequenceCommands gives them to the CommandSequenceFactory (start-up, main
// thread). Commands run on the main thread inside their runner.
#include <cstdint>

#include "entity/core/EntityReference.h"
#include "game/services/SequenceCommand.h"
#include "story/ScriptMessage.h"

void RegisterSequenceCommands();

// A script message sent by a command: its type, the step's target reference (when the message has
// one) and its values in message order (bytes are carried as values 0 or 1 and 0 to 255).
//   4 {0x820, target}          7 {target, P1, 0, F}        11 {target, P1, 1}
//   15 {target, 2, P1}         18 {target, P1, P2, 1}      26 {target, P1}
//   27 {target, P1, P2}        28 {target, P1, 1 or 0}     29 {target, P1}
//   30 {target, P1}            31 {target, P1}             32 {target, P1 != 0}
//   34 {script kind, script id, P1} (no target)
class SequenceScriptMessage final : public ScriptMessage {
public:
    static constexpr uint32_t kMaxValues = 4;

    SequenceScriptMessage(uint32_t type, const EntityReference& target, bool hasTarget) :
        m_type(type), m_target(target), m_hasTarget(hasTarget)
    {
    }
    uint32_t GetType() const override { return m_type; }

    SequenceScriptMessage& Add(int32_t value)
    {
        if (m_count < kMaxValues) {
            m_values[m_count++] = value;
        }
        return *this;
    }
    bool HasTarget() const { return m_hasTarget; }
    const EntityReference& GetTarget() const { return m_target; }
    uint32_t GetValueCount() const { return m_count; }
    int32_t GetValue(uint32_t i) const { return m_values[i]; }

private:
    uint32_t m_type;
    EntityReference m_target;
    bool m_hasTarget;
    int32_t m_values[kMaxValues] = {};
    uint32_t m_count = 0;
};

// How a step's character target is found: the entity of the first live AI state whose definition
// row is `definitionId`, 0 for none. The AI layer sets it; without it character targets are absent.
using CharacterDefinitionLookup = uint32_t (*)(int32_t definitionId);
void SetCharacterDefinitionLookup(CharacterDefinitionLookup lookup);

// The step's target entity id (0 for none): its character, else its placed object, else the
// context's default target.
uint32_t ResolveStepTargetEntity(const SequenceStep& step, const SequenceRunnerContext& context);
// The step's target as a lasting reference: its character row, else its layout id, else the
// default target's entity (empty when it is gone).
EntityReference ResolveStepTargetReference(const SequenceStep& step, const SequenceRunnerContext& context);

// Whether party talk may start now: no script holds talk back, no map change runs (map state 0
// or 4) and the UI does not block.
bool IsScriptTalkGateOpen();

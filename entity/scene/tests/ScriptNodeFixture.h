#pragma once
// What the script node tests build on: the entity fixture with the placed-object registry, the
// script system, the quest manager and a recorder of the node messages that reach the scripts;
// placed parts are made from placement records built here.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "entity/core/tests/EntityTestFixture.h"
#include "entity/scene/NodeScriptMessage.h"
#include "story/QuestManager.h"
#include "story/ScriptSystem.h"
#include "world/PlacedObjectRegistry.h"

namespace script_node_test {

// Records the types (and values) of the node messages offered to the scripts.
class NodeMessageRecorder final : public ScriptMessageHandler {
public:
    bool OnScriptMessage(const ScriptMessage& message, uint32_t value) override
    {
        if (const auto* node = dynamic_cast<const NodeScriptMessage*>(&message)) {
            messages.push_back(*node);
            values.push_back(value);
        }
        return false;
    }
    uint32_t Count(uint32_t type) const
    {
        uint32_t n = 0;
        for (const NodeScriptMessage& message : messages) {
            n += message.GetType() == type ? 1u : 0u;
        }
        return n;
    }
    std::vector<NodeScriptMessage> messages;
    std::vector<uint32_t> values;
};

// A placement record with the kind, layout id and sub-kind (its parameter block after the head).
struct NodePlacement {
    uint8_t bytes[112] = {};
    NodePlacement(uint32_t kind, uint32_t layoutId, uint32_t subKind)
    {
        const uint32_t offset = 96;
        std::memcpy(bytes + 4, &kind, 4);
        std::memcpy(bytes + 8, &layoutId, 4);
        std::memcpy(bytes + 88, &offset, 4);
        std::memcpy(bytes + 96, &subKind, 4);
    }
};

class ScriptNodeFixture : public entity_test::EntityFixture {
protected:
    void SetUp() override
    {
        entity_test::EntityFixture::SetUp();
        g_placedObjectRegistry = CreateWorldObject<PlacedObjectRegistry>();
        g_scriptSystem = CreateWorldObject<ScriptSystem>();
        g_questManager = CreateWorldObject<QuestManager>();
        g_scriptSystem->AddMessageHandler(&recorder);
    }
    void TearDown() override
    {
        DestroyWorldObject(g_questManager);
        DestroyWorldObject(g_scriptSystem);
        DestroyWorldObject(g_placedObjectRegistry);
        entity_test::EntityFixture::TearDown();
    }
    // Places an object of the main layer and returns its main part.
    const PlacedObjectPart* Place(uint32_t kind, uint32_t layoutId, uint32_t subKind, float x = 0.0f, float z = 0.0f)
    {
        records.emplace_back(kind, layoutId, subKind);
        PlacedObjectPart part;
        part.placementRecord = records.back().bytes;
        part.position.local = Vector3{x, 0.0f, z};
        g_placedObjectRegistry->SetMainPart(layoutId, part);
        return g_placedObjectRegistry->FindPartChecked(layoutId);
    }

    // A character entity spawned by the placed object with the layout id.
    Entity* MakeCharacter(uint32_t layoutId)
    {
        const uint32_t originId = (1u << 24) | entity_test::kCharacterRow;
        EntityCreateInfo request;
        request.originId = originId;
        request.voiceByte = 0xFF;
        request.variationId = 6;
        manager->GetCharacterResourceCache().Acquire(CharacterResourceKey{originId, 0, 0});
        Entity* character = manager->CreateEntityNow(request);
        if (character != nullptr) {
            character->layoutId = layoutId;
            g_placedObjectRegistry->SetSpawnedEntity(PlacedObjectRegistry::kMainLayer, layoutId, character->GetId());
        }
        return character;
    }

    NodeMessageRecorder recorder;
    std::deque<NodePlacement> records;
};

}  // namespace script_node_test

#pragma once
// Entities of the character model components built through the entity manager from tables the
// table writer makes: character rows of data table 26 (with a mode list, a group value and a
// damaged list), an object row of table 37, variant, model, model-number, mode and status rows,
// with the event bus, the target-point manager and a recording character side installed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "entity/character/CharacterModelComponentClasses.h"
#include "entity/character/CharacterSide.h"
#include "entity/core/ComponentClassBinding.h"
#include "entity/core/tests/EntityTestFixture.h"
#include "game/services/TargetPointManager.h"
#include "gameplay/BattleParameters.h"
#include "story/EventBus.h"

namespace character_model_test {

using namespace entity_test;

// Character rows (data table 26).
constexpr uint32_t kHostileRow = 31;      // kind 2, hostile, two modes, group 9
constexpr uint32_t kDependentRow = 32;    // kind 7: a dependent body (proxy), group 9
constexpr uint32_t kDamagedListRow = 33;  // its mode list and its name run past the end of the table
constexpr uint32_t kNotReadyRow = 34;     // byte 156 clear: readiness bit 6 off
constexpr uint32_t kMagicRow = 35;        // character 510 variant 1: its resource row names a magic
constexpr uint32_t kMagicTwinRow = 36;    // the same character and magic; handler kind 2
constexpr const char* kMagicName = "magic/bolt.mgc";
constexpr uint32_t kObjectRow = 41;       // data table 37
constexpr uint32_t kModeA = 71;           // data table 223
constexpr uint32_t kModeB = 72;
constexpr uint32_t kStatusRow = 5;        // data table 345, byte 21 set
constexpr uint32_t kGroupValue = 9;
constexpr uint32_t kRowAction = 77;       // the character row's action at byte 208
// Character 500 variant 2 has model 7; character 600 variant 1 has no model number row.
constexpr uint32_t kModelNumber = 7;

// A data record of `size` bytes with words, floats and bytes placed at byte offsets.
class RowBytes {
public:
    explicit RowBytes(size_t size) : m_bytes(size, 0) {}
    RowBytes& Word(uint32_t at, uint32_t value)
    {
        std::memcpy(&m_bytes[at], &value, 4);
        return *this;
    }
    RowBytes& Float(uint32_t at, float value) { return Word(at, FloatBits(value)); }
    RowBytes& Byte(uint32_t at, uint8_t value)
    {
        m_bytes[at] = value;
        return *this;
    }
    std::vector<uint8_t> Build() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

// A character side that answers the calls a test does not look at with nothing.
class QuietCharacterSide : public CharacterSide {
public:
    void PublishBattleParameters(Entity&, BattleParameters*) const override {}
    void SetHitVolumeFlag(Entity&, bool, uint32_t) const override {}
    void ResetForRevival(Entity&) const override {}
    void SetModeValue(Entity&, int32_t, bool) const override {}
    void SetControlFlag(Entity&, uint32_t, bool) const override {}
    uint32_t GetGroundContactCount(Entity&) const override { return 0; }
};

// Records what the combat and status components ask of the character.
class RecordingCharacterSide final : public CharacterSide {
public:
    void PublishBattleParameters(Entity&, BattleParameters* parameters) const override { published = parameters; }
    void SetHitVolumeFlag(Entity&, bool on, uint32_t bit) const override
    {
        hitVolumeCalls.push_back(std::to_string(bit) + (on ? " on" : " off"));
    }
    void ResetForRevival(Entity&) const override { ++revivals; }
    void SetModeValue(Entity&, int32_t value, bool quiet) const override
    {
        modeValue = value;
        modeQuiet = quiet;
    }
    void SetControlFlag(Entity&, uint32_t bit, bool on) const override { controlFlags[bit] = on; }
    uint32_t GetGroundContactCount(Entity&) const override { return groundContacts; }

    mutable BattleParameters* published = nullptr;
    mutable std::vector<std::string> hitVolumeCalls;
    mutable int revivals = 0;
    mutable int32_t modeValue = -100;
    mutable bool modeQuiet = false;
    mutable bool controlFlags[64] = {};
    uint32_t groundContacts = 0;
};

class CharacterModelFixture : public EntityFixture {
protected:
    void SetUp() override
    {
        RegisterCharacterModelComponentClasses();
        SetCharacterSide(&side);
        g_eventBus = CreateWorldObject<EventBus>();
        g_targetPointManager = CreateWorldObject<TargetPointManager>();
        extraTables = {223, 345, 503, 103};
        extraTables.insert(extraTables.end(), moreTables.begin(), moreTables.end());
        EntityFixture::SetUp();
        FillTables();
        // The sibling types the character components reach: fade, action requests, character
        // state, the character component and the access point.
        declaring.declare = {2, 11, 12, 14, 26};
    }
    void TearDown() override
    {
        EntityFixture::TearDown();
        DestroyWorldObject(g_targetPointManager);
        g_targetPointManager = nullptr;
        DestroyWorldObject(g_eventBus);
        g_eventBus = nullptr;
        SetCharacterSide(nullptr);
        for (uint32_t row : {0u, 30u, 34u, 35u, 36u, 55u}) {
            BindComponentClass(row, nullptr);
        }
    }

    static RowBytes CharacterRecord(uint32_t kind)
    {
        // Kind, hostile side, character 500 variant 2, engage radius 10, view angle 90, second
        // radius 20, default mode -1, the mode list {300, 2}, status row, byte 156, action,
        // group value; the list's two mode ids after the record's fields.
        return RowBytes(308)
            .Word(4, kind)
            .Word(8, 2)
            .Word(12, 500)
            .Word(16, 2)
            .Float(44, 10.0f)
            .Float(48, 90.0f)
            .Float(108, 20.0f)
            .Word(76, 0xFFFFFFFFu)
            .Word(80, 300)
            .Word(84, 2)
            .Word(100, kStatusRow)
            .Byte(156, 1)
            .Word(208, kRowAction)
            .Word(288, kGroupValue)
            .Word(300, kModeA)
            .Word(304, kModeB);
    }

    void FillTables()
    {
        TableWriter characters(1);
        characters.AddRow({kHostileRow}, CharacterRecord(2).Build());
        characters.AddRow({kDependentRow}, CharacterRecord(7).Build());
        characters.AddRow({kNotReadyRow}, CharacterRecord(2).Byte(156, 0).Word(288, 0).Build());
        // The twin's handler kind (byte 88) is 2: the combat followers follow it.
        for (uint32_t row : {kMagicRow, kMagicTwinRow}) {
            characters.AddRow({row}, CharacterRecord(2).Word(12, 510).Word(16, 1).Word(88, row == kMagicTwinRow ? 2 : 0).Word(288, 0).Build());
        }
        // The damaged list: its first id is a listed mode, but the count runs far past the file.
        // The row is added last so that its record is the last of the file.
        // Its name's offset (byte 220) points a gigabyte past the record.
        characters.AddRow({kDamagedListRow}, CharacterRecord(2).Word(84, 100000).Word(220, 0x40000000).Word(288, 0).Build());
        Fill(26, characters);

        TableWriter objects(1);
        objects.AddRow({kObjectRow}, RowBytes(96).Word(8, 600).Word(12, 1).Build());
        Fill(37, objects);

        TableWriter variants(2);
        variants.AddRow({500, 2}, RowBytes(16).Word(4, 1000).Word(8, 3).Float(12, 1.0f).Build());
        variants.AddRow({600, 1}, RowBytes(16).Word(4, 1001).Word(8, 1).Float(12, 1.0f).Build());
        // The resource row of character 510 names its magic dependency (the text's offset at
        // byte 88).
        RowBytes magic(112);
        magic.Float(12, 1.0f).Word(88, 96);
        for (size_t i = 0; kMagicName[i] != '\0'; ++i) {
            magic.Byte(static_cast<uint32_t>(96 + i), static_cast<uint8_t>(kMagicName[i]));
        }
        variants.AddRow({510, 1}, magic.Build());
        Fill(482, variants);

        TableWriter models(2);
        models.AddRow({1000, 3}, RowBytes(16).Word(8, 70).Build());
        models.AddRow({1001, 1}, RowBytes(16).Word(8, 71).Build());
        Fill(503, models);
        TableWriter numbers(1);
        numbers.AddRow({70}, RowBytes(96).Byte(92, kModelNumber).Build());
        Fill(103, numbers);

        TableWriter modes(1);
        modes.AddRow({kModeA}, RowBytes(32).Float(8, 30.0f).Float(12, 45.0f).Word(16, 4).Float(24, 40.0f).Build());
        modes.AddRow({kModeB}, RowBytes(32).Float(8, 50.0f).Float(12, 60.0f).Word(16, 5).Float(24, 60.0f).Build());
        Fill(223, modes);
        TableWriter statuses(1);
        statuses.AddRow({kStatusRow}, RowBytes(32).Byte(21, 1).Build());
        Fill(345, statuses);
    }

    // A request for a character row (its character resource set acquired so that it builds at
    // once); it activates when built unless `activate` is false.
    EntityCreateInfo CharacterRequest(uint32_t row, bool activate = true) { return Request((1u << 24) | row, activate); }
    EntityCreateInfo ObjectRequest(bool activate = true) { return Request((2u << 24) | kObjectRow, activate); }
    EntityCreateInfo Request(uint32_t originId, bool activate)
    {
        EntityCreateInfo request;
        request.originId = originId;
        if (!activate) {
            request.creationFlags &= ~kCreateActivate;
        }
        manager->GetCharacterResourceCache().Acquire(CharacterResourceKey{request.originId, 0, 0});
        return request;
    }
    // Builds the request; null when it failed.
    Entity* Build(const EntityCreateInfo& request) { return manager->CreateEntityNow(request); }

    RecordingCharacterSide side;
    // Further tables a derived fixture fills (set before SetUp).
    std::vector<int32_t> moreTables;
};

}  // namespace character_model_test

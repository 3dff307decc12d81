#include "entity/scene/BattleMusicController.h"

#include <cstring>

#include "data/tables/DataRow.h"
#include "data/tables/DataTable.h"
#include "data/tables/DataTableManager.h"
#include "entity/core/OriginRows.h"
#include "entity/scene/ScriptRequestFlags.h"
#include "sound/SoundDirector.h"
#include "story/SceneScript.h"
#include "story/ScriptSystem.h"

namespace battle_music {

constexpr uint32_t kMusicTable = 553;
constexpr uint32_t kPhaseFlag = 19;
constexpr uint32_t kMusicHoldFlag = 20;
// A row of this type names, as the first value of its condition list, the script that plays it.
constexpr int32_t kScriptPlayedType = 6;
constexpr uint32_t kConditionListAt = 16;  // {offset, count} of 8-byte {tag, value} entries
constexpr uint32_t kConditionEntrySize = 8;

const DataRow* FindMusicRow(int32_t value, DataTable** tableOut = nullptr)
{
    DataTableManager* manager = DataTableManager::Get();
    DataTable* table = manager != nullptr ? manager->FindTable(kMusicTable) : nullptr;
    if (tableOut != nullptr) {
        *tableOut = table;
    }
    return table != nullptr && value > 0 ? table->FindRow(uint32_t(value)) : nullptr;
}

int32_t RowInt(const DataRow* row, uint32_t index) { return int32_t(RowWord(row, index)); }

}  // namespace battle_music

using namespace battle_music;

BattleMusic LookupBattleMusic(int32_t value)
{
    BattleMusic music;
    music.value = value;
    const DataRow* row = FindMusicRow(value);
    music.layer = RowInt(row, 1);
    music.musicId = RowInt(row, 2);
    music.row = RowInt(row, 7);
    return music;
}

SceneScript* FindBattleMusicScript(int32_t value)
{
    DataTable* table = nullptr;
    const DataRow* row = FindMusicRow(value, &table);
    if (row == nullptr || table == nullptr || g_scriptSystem == nullptr || RowInt(row, 3) != kScriptPlayedType) {
        return nullptr;
    }
    const DataRowList conditions = row->GetList(kConditionListAt, kConditionEntrySize, *table);
    if (conditions.IsEmpty()) {
        return nullptr;
    }
    int32_t scriptId;
    std::memcpy(&scriptId, conditions.items + 4, sizeof(scriptId));
    return g_scriptSystem->FindScriptById(scriptId);
}

void PlayBattleMusicNow(int32_t value)
{
    const BattleMusic music = LookupBattleMusic(value);
    if (music.layer == 0 || g_soundDirector == nullptr) {
        return;
    }
    BgmPlayer& player = g_soundDirector->GetBgmPlayer();
    if (music.row != 0) {
        player.RequestLayerFromRow(uint32_t(music.layer), music.row);
    }
    if (music.musicId != 0) {
        player.SetLayerMusic(uint32_t(music.layer), music.musicId, 0.0f, 1);
    }
}

void PlayBattleMusicClip(int32_t value)
{
    if (SceneScript* script = FindBattleMusicScript(value)) {
        script->PlayBattleMusic(value);
    } else {
        PlayBattleMusicNow(value);
    }
}

void BattleMusicController::Start(ScriptMusicRequests* requests, int32_t ownerKind, int32_t ownerId)
{
    m_requests = requests;
    m_ownerKind = ownerKind;
    m_ownerId = ownerId;
    m_machine.Start(this, &BattleMusicController::Lookup);
}

RequestHolder* const* BattleMusicController::OwnerKey() const
{
    SceneScript* owner = g_scriptSystem != nullptr ? g_scriptSystem->FindScript(m_ownerKind, m_ownerId) : nullptr;
    return owner != nullptr ? &owner->requestKey : nullptr;
}

SimpleStateMachine::Handler BattleMusicController::Lookup(int32_t state)
{
    switch (state) {
    case kPlaying:
        return &BattleMusicController::PlayingHandler;
    case kEnding:
        return &BattleMusicController::EndingHandler;
    default:
        return &BattleMusicController::IdleHandler;
    }
}

void BattleMusicController::Command(int32_t type, int32_t value)
{
    if (!enabled) {
        return;
    }
    m_commanded = value;
    bool hold = false, start = false, advance = false, finish = false, stop = false, endForGood = false;
    switch (type) {
    case kHold: hold = true; break;
    case kStart: start = true; break;
    case kHoldAndStart: hold = start = true; break;
    case kAdvance:
    case kAdvanceToo: advance = start = true; break;
    case kFinish: finish = true; break;
    case kAdvanceAndEnd: advance = start = endForGood = true; break;
    case kStopAndFinish: stop = finish = true; break;
    default: break;
    }
    if (holdsMusicFlag && hold != m_musicFlagHeld) {
        ScriptRequestFlags* flags = ScriptRequestFlags::Get();
        if (RequestHolderKey key = OwnerKey(); key != nullptr && flags != nullptr) {
            m_musicFlagHeld = hold;
            if (hold) {
                flags->Request(key, kMusicHoldFlag);
            } else {
                flags->Release(key, kMusicHoldFlag);
            }
        }
    }
    if (hold && restartOnHold) {
        m_pending = true;
    }
    const int32_t state = m_machine.GetState();
    if ((state == kPlaying || state == kEnding) && !stop && m_commanded != m_current.value) {
        m_machine.Send(3, nullptr);
    }
    if (m_ended) {
        start = advance = finish = stop = false;
    } else if (endForGood) {
        m_ended = true;
    }
    if (start && m_machine.GetState() == kIdle) {
        m_machine.ChangeState(kPlaying);
    } else if (advance && m_machine.GetState() == kPlaying) {
        m_machine.ChangeState(kEnding);
    } else if (stop && m_machine.GetState() == kEnding) {
        m_machine.Send(5, nullptr);
    }
    if (finish) {
        if (m_machine.GetState() == kEnding) {
            m_machine.Send(4, nullptr);
            m_machine.ChangeState(kPlaying);
        }
        if (m_machine.GetState() == kPlaying) {
            m_machine.Send(4, nullptr);
            m_machine.ChangeState(kIdle);
        }
    }
    m_commanded = 0;
}

void BattleMusicController::RequestRowAndMusic(int32_t layer)
{
    if (m_requests == nullptr) {
        return;
    }
    if (m_current.row != 0) {
        m_requests->RequestRow(this, uint32_t(layer), m_current.row);
    }
    if (m_current.musicId != 0) {
        m_requests->RequestMusic(this, uint32_t(layer), m_current.musicId);
    }
}

void BattleMusicController::ResumeIfMusic(int32_t layer)
{
    if (m_requests != nullptr && m_current.musicId != 0) {
        m_requests->Resume(this, uint32_t(layer));
    }
}

void BattleMusicController::ReplaceCurrent()
{
    const BattleMusic old = m_current;
    m_current = LookupBattleMusic(m_commanded);
    if (m_requests == nullptr) {
        return;
    }
    if (old.layer == 8 && m_current.layer != 8) {
        m_requests->WithdrawAndRelease(this, 8, false);
    }
    if (old.layer == 8 && m_current.layer == 8 && old.row != 0 && m_current.row == 0) {
        m_requests->PlayDefaultRow(this, 8);
    }
    if (old.layer != 8) {
        m_requests->WithdrawQuietly(this, uint32_t(old.layer));
    }
}

void BattleMusicController::Restart()
{
    if (m_requests != nullptr) {
        m_requests->WithdrawAndRelease(this, uint32_t(m_current.layer), true);
    }
    RequestRowAndMusic(m_current.layer);
    ResumeIfMusic(m_current.layer);
}

void BattleMusicController::IdleHandler(void* owner, int32_t event, void*)
{
    if (event == StateMachine::kEventEnter) {
        static_cast<BattleMusicController*>(owner)->m_pending = false;
    }
}

void BattleMusicController::PlayingHandler(void* owner, int32_t event, void*)
{
    auto* self = static_cast<BattleMusicController*>(owner);
    switch (event) {
    case StateMachine::kEventEnter:
        self->m_current = LookupBattleMusic(self->m_commanded);
        if (self->m_current.layer == 8) {
            self->RequestRowAndMusic(8);
        }
        break;
    case 3:
        self->ReplaceCurrent();
        if (self->m_current.layer == 8) {
            self->RequestRowAndMusic(8);
        }
        break;
    case 4:
        if (self->m_requests != nullptr) {
            if (self->m_current.layer == 8) {
                self->m_requests->WithdrawAndRelease(self, 8, false);
            }
            self->m_requests->WithdrawQuietly(self, uint32_t(self->m_current.layer));
        }
        self->m_current = BattleMusic{};
        break;
    case 6:
        if (self->m_current.layer == 8) {
            self->RequestRowAndMusic(8);
        }
        break;
    default:
        break;
    }
}

void BattleMusicController::EndingHandler(void* owner, int32_t event, void*)
{
    auto* self = static_cast<BattleMusicController*>(owner);
    switch (event) {
    case StateMachine::kEventEnter:
        self->m_priority = 1;
        if (self->m_pending) {
            self->m_pending = false;
            self->Restart();
        } else if (self->m_current.layer != 8) {
            self->RequestRowAndMusic(self->m_current.layer);
            self->ResumeIfMusic(self->m_current.layer);
        }
        break;
    case 3:
        self->ReplaceCurrent();
        if (self->m_pending) {
            self->m_pending = false;
            self->Restart();
        } else {
            self->RequestRowAndMusic(self->m_current.layer);
            self->ResumeIfMusic(self->m_current.layer);
        }
        break;
    case 5:
        if (self->m_current.layer != 8 && self->m_requests != nullptr) {
            self->m_requests->PlayDefaultRow(self, uint32_t(self->m_current.layer));
        }
        break;
    case 4:
        if (self->m_current.layer == 8 && self->m_requests != nullptr) {
            self->m_requests->Withdraw(self, 8);
        }
        break;
    case 6:
        self->RequestRowAndMusic(self->m_current.layer);
        self->ResumeIfMusic(self->m_current.layer);
        break;
    case StateMachine::kEventLeave:
        self->m_priority = 0;
        break;
    default:
        break;
    }
}

void BattleMusicController::SetPhaseBit(bool on, uint32_t bit)
{
    if (!usesPhaseFlag || bit >= 64) {
        return;
    }
    const bool before = uint32_t(m_phaseBits) != 0;
    m_phaseBits = on ? (m_phaseBits | (uint64_t(1) << bit)) : (m_phaseBits & ~(uint64_t(1) << bit));
    const bool after = uint32_t(m_phaseBits) != 0;
    if (before == after) {
        return;
    }
    ScriptRequestFlags* flags = ScriptRequestFlags::Get();
    RequestHolderKey key = OwnerKey();
    if (flags == nullptr || key == nullptr) {
        return;
    }
    if (after) {
        if (flags->Request(key, kPhaseFlag)) {
            flags->Data().script19 = ScriptPair{m_ownerKind, m_ownerId};
        }
    } else {
        flags->Release(key, kPhaseFlag);
    }
}

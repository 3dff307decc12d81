#include "entity/scene/EncounterNotifier.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "data/tables/DataRow.h"
#include "data/tables/DataTable.h"
#include "data/tables/DataTableManager.h"
#include "entity/scene/SceneRows.h"
#include "gameplay/GameConditionManager.h"
#include "platform/core/DeltaTimer.h"
#include "story/EventBus.h"
#include "story/QuestManager.h"
#include "story/SceneScript.h"
#include "story/ScriptSystem.h"
#include "story/StageModeSystem.h"
#include "story/StageRules.h"
#include "ui/HudNotices.h"

namespace {

constexpr uint32_t kEncounterTaskTable = 112;
constexpr uint32_t kEncounterMusicTable = 553;
constexpr uint32_t kNoticeTable = 893;
constexpr uint32_t kNoticeKindTable = 946;
constexpr uint16_t kTagEncounter = 454;
constexpr uint16_t kTagOwnerKind = 48;



// Reads `count` 32-bit words (or 8-byte condition entries) at a byte offset of the row data; the
// list must lie inside the row's record, else it reads as empty.
const uint8_t* RowList(const DataTable& table, const DataRow* row, int32_t offset, int32_t count, uint32_t itemSize)
{
    const auto* data = row != nullptr ? static_cast<const uint8_t*>(row->GetData()) : nullptr;
    if (data == nullptr || offset < 0 || count <= 0) {
        return nullptr;
    }
    const uint64_t size = table.GetRecordSize(row);
    if (uint64_t(offset) + uint64_t(count) * itemSize > size) {
        return nullptr;
    }
    return data + offset;
}

struct ConditionEntry {
    uint16_t tag = 0;
    int32_t value = 0;
};

ConditionEntry ConditionAt(const uint8_t* list, uint32_t i)
{
    ConditionEntry entry;
    std::memcpy(&entry.tag, list + i * 8u, sizeof(entry.tag));
    std::memcpy(&entry.value, list + i * 8u + 4u, sizeof(entry.value));
    return entry;
}

// Whether a row's condition list names the encounter or the owner kind; `phase` gets the selected
// phase, or -1 when the row applies to every phase.
bool NamesEncounter(const DataTable& table, const DataRow* row, uint32_t offsetIndex, uint32_t countIndex,
                    int32_t encounterId, int32_t ownerKind, int32_t* phase)
{
    const int32_t count = SceneRowInt(row, countIndex);
    const uint8_t* list = RowList(table, row, SceneRowInt(row, offsetIndex), count, 8);
    if (list == nullptr) {
        return false;
    }
    const ConditionEntry first = ConditionAt(list, 0);
    const bool named = (first.tag == kTagEncounter && first.value == encounterId && encounterId != 0) ||
                       (first.tag == kTagOwnerKind && first.value == ownerKind && ownerKind != 0);
    *phase = count >= 2 ? ConditionAt(list, 1).value : -1;
    return named;
}

template <class Visit>
void ForEachRow(uint32_t tableId, Visit&& visit)
{
    DataTable* table = FindSceneTable(tableId);
    if (table == nullptr) {
        return;
    }
    for (uint64_t i = 0; i < table->RowCount(); ++i) {
        if (const DataRow* row = table->GetRowAt(i)) {
            uint32_t id = 0;
            row->GetKey(&id);
            visit(*table, row, int32_t(id));
        }
    }
}


}  // namespace

void EncounterTaskList::Add(int32_t row, uint32_t condition, int32_t encounterId)
{
    if (count >= kCapacity) {
        return;
    }
    ScriptTaskKey key;
    key.words[0] = uint32_t(row);
    key.words[1] = uint32_t(encounterId);
    handles[count].SetTask(key, 0);
    rows[count] = row;
    conditions[count] = condition;
    ++count;
}

void EncounterTaskList::Reset()
{
    for (uint64_t i = 0; i < count; ++i) {
        handles[i].Reset();
        rows[i] = 0;
        conditions[i] = 0;
    }
    count = 0;
}

EncounterNotifier* EncounterNotifier::Create(const EncounterDescription& description)
{
    auto* notifier = new (std::nothrow) EncounterNotifier();
    if (notifier != nullptr) {
        notifier->Initialize(description);
    }
    return notifier;
}

void EncounterNotifier::Initialize(const EncounterDescription& description)
{
    noticeDeferred = false;
    encounterId = description.encounterId;
    phases.Resize(description.phaseCount);
    if (encounterId != 0) {
        SetUpMusic(description);
    } else {
        music.enabled = false;
    }
    if (encounterId != 0 || description.ownerKind != 0) {
        SetUpNotices(description);
    }
    SetUpTasks();
}

void EncounterNotifier::SetUpMusic(const EncounterDescription& description)
{
    int32_t fanfareEnd = -1;
    int32_t fanfareSuccess = -1;
    int32_t fanfareStart = -1;
    int32_t fanfarePhase = -1;
    int32_t highestPhase = -1;
    ForEachRow(kEncounterMusicTable, [&](const DataTable& table, const DataRow* row, int32_t id) {
        int32_t phase = -1;
        if (!NamesEncounter(table, row, 4, 5, encounterId, description.ownerKind, &phase)) {
            return;
        }
        const int32_t type = SceneRowInt(row, 3);
        const int32_t fanfareByte = SceneRowByte(row, 32);
        switch (type) {
        case 1:
            startMusic = id;
            fanfareStart = fanfareByte;
            break;
        case 2:
            if (phase < 2) {
                for (EncounterPhaseInfo& info : phases) info.music = id;
                highestPhase = std::max<int32_t>(highestPhase, int32_t(phases.size()) - 1);
                fanfarePhase = fanfareByte;
            } else if (uint32_t(phase) < phases.size()) {
                phases[phase].music = id;
                if (phase >= highestPhase) {
                    highestPhase = phase;
                    fanfarePhase = fanfareByte;
                }
            }
            break;
        case 3:
            endMusic = id;
            fanfareEnd = fanfareByte;
            break;
        case 4:
            if (!description.suppressSuccessMusic) {
                successMusic = id;
                fanfareSuccess = fanfareByte;
            }
            break;
        case 5:
            overrideMusic = id;
            break;
        default:
            break;
        }
    });
    const int32_t chosen = fanfareEnd >= 0 ? fanfareEnd
                           : fanfareSuccess >= 0 ? fanfareSuccess
                           : fanfarePhase >= 0 ? fanfarePhase
                                               : fanfareStart;
    fanfare = chosen > 0;
    int32_t previous = startMusic;
    for (EncounterPhaseInfo& info : phases) {
        if (info.music == 0) info.music = previous;
        previous = info.music;
    }
    if (successMusic == 0) successMusic = phases.empty() ? startMusic : phases.back().music;
    if (endMusic == 0) endMusic = successMusic;
    music.usesPhaseFlag = description.usePhaseFlag;
    music.restartOnHold = description.restartOnHold;
    music.holdsMusicFlag = description.ownerKind != 0;
    music.enabled = true;
    music.Start(description.music, description.ownerKind, description.ownerId);
}

void EncounterNotifier::SetUpNotices(const EncounterDescription& description)
{
    const SceneScript* owner = g_scriptSystem != nullptr && description.ownerPresent == 1
                                   ? g_scriptSystem->FindScript(description.ownerKind, description.ownerId)
                                   : nullptr;
    noticeValue = owner != nullptr ? owner->value2 : 0;
    hasNotice = description.hasNotice;
    waitForDelay = description.waitForDelay;
    deferNotice = description.deferNotice;
    ForEachRow(kNoticeTable, [&](const DataTable& table, const DataRow* row, int32_t id) {
        int32_t phase = -1;
        if (!NamesEncounter(table, row, 2, 3, encounterId, description.ownerKind, &phase)) {
            return;
        }
        const int32_t type = SceneRowInt(row, 4);
        if (type == 1) {
            startNotice = id;
            return;
        }
        if (type < 2 || type > 5) {
            return;
        }
        for (uint32_t i = 0; i < phases.size(); ++i) {
            if (phase < 0 || uint32_t(phase) == i) {
                phases[i].notices[type - 2] = id;
            }
        }
    });
    for (uint32_t i = 0; i < phases.size(); ++i) {
        phases[i].hudEnabled = true;
        phases[i].noticeEnabled = i != 0;
    }
}

void EncounterNotifier::SetUpTasks()
{
    if (encounterId == 0) {
        return;
    }
    // The rows of a category whose value list starts with the encounter (and, for phases, the phase).
    auto collect = [&](int32_t category, int32_t phase, EncounterTaskList& list) {
        ForEachRow(kEncounterTaskTable, [&](const DataTable& table, const DataRow* row, int32_t id) {
            if (SceneRowInt(row, 2) != category) {
                return;
            }
            const int32_t count = SceneRowInt(row, 17);
            const uint8_t* values = RowList(table, row, SceneRowInt(row, 16), count, 4);
            int32_t first = 0;
            int32_t second = -1;
            if (values == nullptr) {
                return;
            }
            std::memcpy(&first, values, 4);
            if (count >= 2) {
                std::memcpy(&second, values + 4, 4);
            }
            if (first == encounterId && (phase < 0 || second == phase)) {
                list.Add(id, uint32_t(SceneRowInt(row, 3)), encounterId);
            }
        });
    };
    collect(9, -1, startTasks);
    if (startTasks.count == 0) collect(17, -1, startTasks);
    collect(10, -1, endTasks);
    // Phase 0 gets no task rows.
    for (uint32_t i = 1; i < phases.size(); ++i) {
        collect(7, int32_t(i), phases[i].tasks);
        if (phases[i].tasks.count == 0) collect(18, int32_t(i), phases[i].tasks);
    }
}

bool EncounterNotifier::NoticeHeld()
{
    return (g_questManager != nullptr && g_questManager->pendingDisplay != nullptr) ||
           (g_scriptSystem != nullptr && g_scriptSystem->displayHold);
}

void EncounterNotifier::Broadcast(uint32_t eventId) const
{
    if (g_eventBus == nullptr) {
        return;
    }
    const GameEventArgument argument{GameEvent::kKindFirstParam, uint64_t(int64_t(encounterId))};
    g_eventBus->Broadcast(eventId, &argument, 1);
}

void EncounterNotifier::StartFirstQualifying(EncounterTaskList& list)
{
    for (uint64_t i = 0; i < list.count; ++i) {
        const bool met = g_gameConditionManager == nullptr ? list.conditions[i] == 0
                                                           : g_gameConditionManager->IsConditionMet(list.conditions[i]);
        if (list.rows[i] != 0 && met && list.handles[i].GetKey().IsSet()) {
            list.handles[i].Start(true);
            return;
        }
    }
}

void EncounterNotifier::Start()
{
    if (started) {
        return;
    }
    started = true;
    if (hasNotice) {
        if (deferNotice) {
            noticeDeferred = NoticeHeld();
        }
        if (!(waitForDelay && noticeDelay > 0.0f) && !noticeDeferred) {
            ShowEncounterNotice(startNotice, noticeValue);
        }
    }
    Broadcast(kEventStarted);
    StartFirstQualifying(startTasks);
}

void EncounterNotifier::End(bool success)
{
    if (success) {
        music.Command(fanfare ? BattleMusicController::kAdvanceAndEnd : BattleMusicController::kFinish, endMusic);
    } else {
        music.Command(BattleMusicController::kStopAndFinish, 0);
    }
    if (!started) {
        return;
    }
    if (hasNotice) {
        noticeDelay = kEndedNoticeDelay;
    }
    for (EncounterPhaseInfo& info : phases) {
        info.variant = 0;
        info.noticeShown = false;
        info.closed = false;
    }
    Broadcast(success ? kEventWon : kEventEnded);
    started = false;
    if (success) {
        StartFirstQualifying(endTasks);
    }
}

void EncounterNotifier::Update(DeltaTimer& timer)
{
    if (deferNotice && noticeDeferred && !NoticeHeld()) {
        ShowEncounterNotice(startNotice, noticeValue);
        noticeDeferred = false;
    }
    if (hasNotice && noticeDelay > 0.0f) {
        noticeDelay = std::max(0.0f, noticeDelay - float(timer.DeltaSeconds()));
    }
}

bool EncounterNotifier::IsNoticeReady() const
{
    if (!hasNotice || (waitForDelay && noticeDelay > 0.0f)) {
        return false;
    }
    DataTable* table = FindSceneTable(kNoticeTable);
    const DataRow* row = table != nullptr && startNotice > 0 ? table->FindRow(uint32_t(startNotice)) : nullptr;
    return SceneRowInt(row, 5) != 0;
}

void EncounterNotifier::SetTasksActive(bool on)
{
    if (tasksActive == on) {
        return;
    }
    tasksActive = on;
    for (EncounterTaskList* list : {&startTasks, &endTasks}) {
        for (uint64_t i = 0; i < list->count; ++i) {
            if (on) {
                list->handles[i].Start(true);
            } else {
                list->handles[i].Stop();
            }
        }
    }
}

bool EncounterNotifier::AreTasksIdle() const
{
    auto idle = [](const EncounterTaskList& list) {
        for (uint64_t i = 0; i < list.count; ++i) {
            if (list.rows[i] != 0 && !list.handles[i].IsIdle()) {
                return false;
            }
        }
        return true;
    };
    if (!idle(startTasks) || !idle(endTasks)) {
        return false;
    }
    for (const EncounterPhaseInfo& info : phases) {
        if (!idle(info.tasks)) {
            return false;
        }
    }
    return true;
}

void EncounterNotifier::ResetTasks()
{
    for (uint64_t i = 0; i < startTasks.count; ++i) {
        startTasks.handles[i].Stop();
    }
    for (EncounterPhaseInfo& info : phases) {
        for (uint64_t i = 0; i < info.tasks.count; ++i) {
            info.tasks.handles[i].Stop();
        }
    }
    music.Command(BattleMusicController::kAdvanceToo, successMusic);
}

void EncounterNotifier::MusicStart() { music.Command(BattleMusicController::kStart, Music(startMusic)); }

void EncounterNotifier::MusicStartHeld() { music.Command(BattleMusicController::kHoldAndStart, Music(startMusic)); }

void EncounterNotifier::MusicReissueIfLayer(int32_t layer)
{
    if (music.GetCurrent().layer == layer) {
        music.Command(BattleMusicController::kAdvance, music.GetCurrent().value);
    }
}

void EncounterNotifier::MusicPhaseIfLayer(int32_t layer, uint32_t phaseIndex)
{
    if (phaseIndex >= phases.size()) {
        return;
    }
    const int32_t value = Music(phases[phaseIndex].music);
    if (LookupBattleMusic(value).layer == layer) {
        music.Command(BattleMusicController::kAdvance, value);
    }
}

void EncounterNotifier::EnterPhase(uint32_t phaseIndex, bool notifyMusic, bool startTask)
{
    if (phaseIndex >= phases.size()) {
        return;
    }
    if (notifyMusic) {
        music.Command(BattleMusicController::kAdvance, Music(phases[phaseIndex].music));
    }
    if (startTask) {
        StartFirstQualifying(phases[phaseIndex].tasks);
    }
}

void EncounterNotifier::ShowPhaseNotice(uint32_t phaseIndex, int32_t hudValue)
{
    if (phaseIndex >= phases.size() || phases[phaseIndex].closed) {
        return;
    }
    EncounterPhaseInfo& info = phases[phaseIndex];
    if (info.noticeEnabled && !info.noticeShown) {
        info.noticeShown = true;
        int32_t row = 0;
        switch (info.variant) {
        case 1: row = info.notices[1]; break;
        case 3: row = info.notices[2]; break;
        case 4: row = info.notices[3]; break;
        default: break;
        }
        ShowEncounterNotice(row != 0 ? row : info.notices[0], noticeValue);
    }
    if (info.hudEnabled && g_hudNotices != nullptr) {
        g_hudNotices->PushObjectiveValue(hudValue);
    }
}

void EncounterNotifier::SetPhaseTasks(uint32_t phaseIndex, bool on)
{
    if (phaseIndex >= phases.size()) {
        return;
    }
    EncounterTaskList& list = phases[phaseIndex].tasks;
    for (uint64_t i = 0; i < list.count; ++i) {
        if (on) {
            list.handles[i].Start(true);
        } else {
            list.handles[i].Stop();
        }
    }
}

bool EncounterNotifier::ArePhaseTasksIdle(uint32_t phaseIndex) const
{
    if (phaseIndex >= phases.size()) {
        return true;
    }
    const EncounterTaskList& list = phases[phaseIndex].tasks;
    for (uint64_t i = 0; i < list.count; ++i) {
        if (!list.handles[i].IsIdle()) {
            return false;
        }
    }
    return true;
}

void ShowEncounterNotice(int32_t noticeRow, int32_t value)
{
    DataTable* notices = FindSceneTable(kNoticeTable);
    const DataRow* row = notices != nullptr && noticeRow > 0 ? notices->FindRow(uint32_t(noticeRow)) : nullptr;
    if (row == nullptr || g_hudNotices == nullptr) {
        return;
    }
    const int32_t kind = SceneRowInt(row, 5);
    DataTable* kinds = FindSceneTable(kNoticeKindTable);
    const DataRow* kindRow = kinds != nullptr && kind > 0 ? kinds->FindRow(uint32_t(kind)) : nullptr;
    const int32_t noticeId = SceneRowInt(kindRow, 1);
    if (noticeId == 0) {
        return;
    }
    if (kind == 8) {
        const int32_t scriptCount =
            g_scriptSystem != nullptr && g_scriptSystem->stageScript.present ? g_scriptSystem->stageScript.count : 0;
        const int32_t stageCount = g_stageRules != nullptr ? g_stageRules->currentCount : 0;
        g_hudNotices->SetCounterTotal(scriptCount);
        g_hudNotices->ShowCounterNotice(noticeId, stageCount + 1, scriptCount + 1);
    } else if (kind == 2) {
        const int32_t number = g_stageModeSystem != nullptr ? g_stageModeSystem->currentNumber : 0;
        g_hudNotices->ShowCounterNotice(noticeId, number + 1, 0);
    } else if (value != 0 && SceneRowInt(row, 4) == 1) {
        g_hudNotices->ShowNoticeWithValue(noticeId, value);
    } else {
        g_hudNotices->ShowNotice(noticeId);
    }
}

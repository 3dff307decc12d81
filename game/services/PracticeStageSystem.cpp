#include "game/services/PracticeStageSystem.h"

#include <cstring>

#include "data/tables/DataRow.h"
#include "data/tables/DataTable.h"
#include "data/tables/DataTableManager.h"
#include "save/GameData.h"

PracticeStageSystem* g_practiceStageSystem = nullptr;
PracticeStageWorld* g_practiceStageWorld = nullptr;

namespace {

constexpr uint32_t kPracticeOptionWords = 2;
constexpr uint32_t kUnlockAllEntries = 1u << 2;
constexpr uint32_t kStageSettings = 0x64;
constexpr uint16_t kStageSetting16 = 255;
constexpr uint32_t kReturnFirstWord = 32;
constexpr uint32_t kReturnWordAfter = 8;

const uint8_t* FindPracticeRecord(int32_t tableId, uint32_t id)
{
    const DataTableManager* manager = DataTableManager::Get();
    const DataTable* table = manager != nullptr ? manager->FindTable(tableId) : nullptr;
    const DataRow* row = table != nullptr && table->IsUsable() ? table->FindRow(id) : nullptr;
    return row != nullptr ? static_cast<const uint8_t*>(row->GetData()) : nullptr;
}

uint32_t PracticeWord(const uint8_t* record, uint32_t word)
{
    uint32_t value = 0;
    if (record != nullptr) {
        std::memcpy(&value, record + word * 4, sizeof(value));
    }
    return value;
}

}  // namespace

void SetPracticeOption(uint32_t bit, bool on)
{
    if (g_gameData == nullptr || bit / 32 >= kPracticeOptionWords) {
        return;
    }
    uint32_t& word = g_gameData->PracticeOptions()[bit / 32];
    const uint32_t mask = 1u << (bit % 32);
    word = on ? (word | mask) : (word & ~mask);
}

bool IsPracticeOptionSet(uint32_t bit)
{
    return g_gameData != nullptr && bit / 32 < kPracticeOptionWords &&
           (g_gameData->PracticeOptions()[bit / 32] & (1u << (bit % 32))) != 0;
}

PracticeStageSystem::~PracticeStageSystem()
{
    m_use.Drop();
    g_practiceStageSystem = nullptr;
}

MapTransitionRequest PracticeStageSystem::StageTransition(uint32_t kind, uint64_t mapId, uint32_t entryId) const
{
    MapTransitionRequest request;
    request.transitionKind = kind;
    request.firstWord = mapId != 0 ? kReturnFirstWord : 0;
    request.mapId = mapId;
    request.entryId = entryId;
    request.settingsWord = kStageSettings | (IsPracticeOptionSet(kOptionSettingsBit) ? 1u : 0u);
    request.setting16 = kStageSetting16;
    return request;
}

void PracticeStageSystem::SaveReturnPoint(const PracticeReturnPoint& from)
{
    m_return = from;
    if (m_return.mapId == 0 && g_practiceStageWorld != nullptr) {
        m_return.mapId = g_practiceStageWorld->GetCurrentMapId();
    }
    float position[3];
    float rotation[3];
    if (g_practiceStageWorld != nullptr && g_practiceStageWorld->GetControlledPlacement(position, rotation)) {
        std::memcpy(m_return.position, position, sizeof(position));
        std::memcpy(m_return.rotation, rotation, sizeof(rotation));
    }
}

bool PracticeStageSystem::Enter(const PracticeReturnPoint& from)
{
    if ((m_flags & kInStage) != 0) {
        return false;
    }
    // The return point is kept even when the transition is refused.
    SaveReturnPoint(from);
    const MapTransitionRequest request = StageTransition(from.entryFlag != 0 ? 25 : 19, kPracticeMapId, 0);
    if (g_practiceStageWorld == nullptr || !g_practiceStageWorld->RequestTransition(request)) {
        return false;
    }
    g_practiceStageWorld->OnEnterAccepted();
    m_use.Take(g_gameData != nullptr ? &g_gameData->PracticeUseCounter() : nullptr);
    return true;
}

bool PracticeStageSystem::Leave()
{
    if ((m_flags & kInStage) == 0 || g_practiceStageWorld == nullptr) {
        return false;
    }
    MapTransitionRequest request;
    if (m_return.locationRow != 0) {
        const uint8_t* location = FindPracticeRecord(kLocationTable, m_return.locationRow);
        if (location != nullptr && g_gameData != nullptr) {
            g_gameData->SetWorldMapLocation(PracticeWord(location, 9));
        }
        request.transitionKind = 7;
        request.mapId = kWorldMapId;
    } else {
        request.transitionKind = 20;
        request.firstWord = kReturnFirstWord;
        request.mapId = m_return.mapId;
        request.entryId = m_return.entryId;
        request.wordAfter = kReturnWordAfter;
        request.usePlacement = true;
        std::memcpy(request.position, m_return.position, sizeof(request.position));
        std::memcpy(request.rotation, m_return.rotation, sizeof(request.rotation));
    }
    if (!g_practiceStageWorld->RequestTransition(request)) {
        return false;
    }
    m_flags |= kReturnPending;
    return true;
}

void PracticeStageSystem::Restart()
{
    if ((m_flags & kInStage) == 0 || g_practiceStageWorld == nullptr) {
        return;
    }
    m_flags |= kRestartPending;
    g_practiceStageWorld->SetPartyRestartFlag();
    (void)g_practiceStageWorld->RequestTransition(StageTransition(13, 0, kRestartEntryId));
}

bool PracticeStageSystem::IsEntryAvailable(uint32_t entryId) const
{
    // A missing row reads as all zero: not available.
    const uint8_t* entry = FindPracticeRecord(kEntryTable, entryId);
    if (entry != nullptr && entry[24] != 0) {
        return true;
    }
    const uint32_t condition = PracticeWord(entry, 3);
    if (condition == 0) {
        return false;
    }
    if (g_gameData != nullptr && (g_gameData->GameFlags() & kUnlockAllEntries) != 0) {
        return true;
    }
    return g_practiceStageWorld != nullptr && g_practiceStageWorld->IsConditionMet(condition);
}

void PracticeStageSystem::OnMapSetUp(uint64_t mapId)
{
    if (mapId != kPracticeMapId) {
        return;
    }
    m_flags |= kInStage;
    if (g_practiceStageWorld != nullptr) {
        g_practiceStageWorld->SetPracticePresentation(true);
    }
}

void PracticeStageSystem::OnStageLeaving()
{
    if ((m_flags & kInStage) == 0) {
        return;
    }
    if (g_practiceStageWorld != nullptr) {
        g_practiceStageWorld->ClearCombatActionHolder();
    }
    m_use.Drop();
    if (g_practiceStageWorld != nullptr) {
        g_practiceStageWorld->SetPracticePresentation(false);
    }
    m_flags &= ~kInStage;
}

void PracticeStageSystem::OnStageEntered()
{
    if ((m_flags & kReturnPending) == 0) {
        return;
    }
    if (g_practiceStageWorld != nullptr) {
        g_practiceStageWorld->RefreshQuestInteractions();
    }
    m_flags &= ~kReturnPending;
}

void PracticeStageSystem::OnStageReset()
{
    if ((m_flags & kRestartPending) == 0) {
        return;
    }
    const bool refill = IsPracticeOptionSet(kOptionRefillA) || IsPracticeOptionSet(kOptionRefillB);
    if (g_practiceStageWorld != nullptr) {
        g_practiceStageWorld->ResetPracticeBattle(refill);
    }
    m_flags &= ~kRestartPending;
    if (g_practiceStageWorld != nullptr) {
        g_practiceStageWorld->BroadcastEvent(kEventReset);
    }
}

#pragma once
// AddOnContentManager: knows which add-on content is present and keeps the game consistent with
// it. It switches the data-table rows of absent content off, registers the content path groups
// with the resource manager, keeps the add-on bonus items recorded in the game save in step with
// what is available, grants those items once, tells whether a loaded save needs content that is
// missing, queues the one-time add-on notices and passes add-on changes on to its listeners.
//
// Content ids: 10010 add-on 1, 10020 add-on 2, 10030 add-on 3; 10040, 10050, 10060, 10070,
// 10080 and 10092 are groups that are always present. A row whose data record starts with a
// non-zero id belongs to that content.
//
// One instance, created by the world-system builder and reached through g_addOnContentManager
// until the destroy pass; it listens to the GameData from Initialize to Shutdown. The flags are
// set once while the game loop starts and never change afterwards. Main thread only.
#include <cstdint>
#include <vector>

#include "game/services/AddOnContentListener.h"
#include "game/world/WorldObject.h"
#include "save/GameDataListener.h"

class DataTable;
struct GameSaveBlocks;
struct LoadedSave;

// The platform facts the manager reads: demo mode, the active storefront, the build number.
struct AddOnPlatformState {
    bool demoMode = false;
    bool steamActive = false;
    bool eosActive = false;
    uint32_t buildNumber = 0;
};

// Where queued notices go (the UI's notice queue).
class AddOnNoticeQueue {
public:
    virtual ~AddOnNoticeQueue() = default;
    virtual void QueueNotice(uint32_t noticeId) = 0;
};

class AddOnContentManager : public WorldObject<AddOnContentManager>, public GameDataListener, public AddOnContentHub {
public:
    // Flag bits.
    static constexpr uint32_t kFirstAddOnPresent = 1;
    static constexpr uint32_t kSecondAddOnInstalled = 2;
    static constexpr uint32_t kThirdAddOnInstalled = 4;

    // Tables.
    static constexpr uint32_t kContentGroupTable = 1019;
    static constexpr uint32_t kAddOnItemTable = 1009;
    static constexpr uint32_t kContentMemberTable = 1021;
    static constexpr uint32_t kContentConditionTable = 1119;

    // Condition kinds.
    static constexpr uint16_t kConditionInstalled = 1144;
    static constexpr uint16_t kConditionContent = 1174;

    // Message ids of CheckSaveCompatibility.
    static constexpr uint32_t kMessageSaveDamaged = 76;
    static constexpr uint32_t kMessageSaveUnreadable = 77;
    static constexpr uint32_t kMessageNotForDemo = 79;
    static constexpr uint32_t kMessageNotForDemoAlternative = 99;
    static constexpr uint32_t kMessageNeedsThirdAddOn = 71;
    static constexpr uint32_t kMessageNeedsSecondAddOn = 69;
    static constexpr uint32_t kMessageNewerBuild = 73;
    static constexpr uint32_t kMessageItemsUnavailable = 66;
    static constexpr uint32_t kMessageFirstAddOnMissing = 68;

    // How a table is found; the data-table manager's lookup unless replaced.
    using TableLookup = const DataTable* (*)(uint32_t tableId);

    // The manager is the add-on hub of its listeners while it lives.
    AddOnContentManager();
    ~AddOnContentManager() override;

    // Listens to the GameData (when it exists); Shutdown stops listening.
    bool Initialize() override;
    void Shutdown() override;

    // Registers one content path group per row of table 1019 (non-empty name, non-zero group id)
    // with its members from table 1021, in table order. A group name that is registered already
    // is refused and reported by the resource manager; the other groups still register.
    void RegisterContentPaths();
    // What the game loop does once the data is ready: sets the flags (add-on 1 present, the
    // others as installed), switches tables 1019, 1009 and 1021 fully on, then the content rows.
    void OnDataTablesReady();
    // Disables every tagged row of the tables not switched fully on, then enables the content of
    // ContentIdsToEnable in its order. Nothing without a data-table manager.
    void EnableContentGroups();
    // The content ids switched on for the flags, in the order they are enabled.
    static std::vector<uint32_t> ContentIdsToEnable(uint32_t flags);

    // No add-on beyond add-on 1 counts as installed in this program.
    bool IsAddOnInstalled(uint32_t number) const;
    bool EvaluateContentCondition(uint16_t kind, uint32_t value) const;
    // The flag byte of the condition's row of table 1119; false unless the kind is 1174.
    bool IsContentConditionFlagged(uint16_t kind, uint32_t value) const;

    // Records available add-on items that the blocks do not record yet; with `notify`, forgets
    // the recorded ones that are no longer available and tells the listeners.
    void SyncAddOnItems(GameSaveBlocks& blocks, bool notify);
    // Gives the item of the row once; true when it was given now or before.
    bool GrantAddOnItem(uint32_t rowId);
    bool HasAddOnItem(uint32_t rowId) const;
    bool HasAnyAddOnContent() const;
    bool IsAddOnItemInUse(uint32_t rowId) const;
    // Row id of the first recorded item that is no longer available and still used, or 0.
    // Modes: 0 any; 1 condition not flagged; 2 flagged; 3 condition of kind 1174 with `value`.
    uint32_t FindUnavailableAddOnItem(GameSaveBlocks& blocks, uint32_t mode, uint32_t value);
    // Whether the save may be loaded; the message id (when asked for) says why not, or warns.
    bool CheckSaveCompatibility(LoadedSave& save, uint32_t* messageId, uint8_t option);
    // Queues each add-on notice once per system save; true when a notice was queued now.
    bool QueueAddOnNotices(AddOnNoticeQueue& queue);

    void AddListener(AddOnContentListener* listener) override { m_listeners.push_back(listener); }
    void RemoveListener(AddOnContentListener* listener) override;

    // GameData notifications.
    void OnNewGame(GameSaveBlocks& blocks) override;
    void OnGameDataReplaced(GameSaveBlocks& blocks, const uint8_t* options) override;

    uint32_t GetFlags() const override { return m_flags; }
    void SetFlags(uint32_t flags) { m_flags = flags; }
    void SetPlatformState(const AddOnPlatformState& state) { m_platform = state; }
    static void SetTableLookup(TableLookup lookup);

private:
    bool IsRowAvailable(const void* record) const;
    GameSaveBlocks* LiveBlocks() const;

    std::vector<AddOnContentListener*> m_listeners;
    uint32_t m_flags = 0;
    AddOnPlatformState m_platform;
    // Rows whose item was given while their record could not be kept (all records in use).
    std::vector<uint32_t> m_grantedUnrecorded;
};

extern AddOnContentManager* g_addOnContentManager;

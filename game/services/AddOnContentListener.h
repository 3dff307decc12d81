#pragma once
// What the add-on content manager tells the world systems that hold add-on items in their saved
// state (skins, equipment). Listeners append themselves to the manager in their Initialize and
// remove themselves in their Shutdown.
#include <cstdint>

struct GameSaveBlocks;

class AddOnContentListener {
public:
    virtual ~AddOnContentListener() = default;
    // An add-on item is no longer available; true when this listener held it.
    virtual bool ReleasesItem(GameSaveBlocks& blocks, uint32_t itemId) = 0;
    // Called on every listener once any listener released the item.
    virtual void OnItemReleased(GameSaveBlocks& blocks, uint32_t itemId) = 0;
    // Add-on 1 was recorded in the save but is not present now.
    virtual void OnFirstAddOnRemoved(GameSaveBlocks& blocks, uint32_t reserved) = 0;
    // After the recorded items were reset.
    virtual void OnItemsReset(GameSaveBlocks& blocks) = 0;
    // True while the listener's saved state still uses the item.
    virtual bool UsesItem(GameSaveBlocks& blocks, uint32_t itemId) = 0;
};

// The add-on content manager as its listeners see it: the list they join, and its flags (bit 0
// add-on 1 present, bit 1 add-on 2 installed, bit 2 add-on 3 installed). The manager installs
// itself while it lives; without it there is no list and no add-on is present.
class AddOnContentHub {
public:
    static constexpr uint32_t kFirstAddOnPresent = 1;

    virtual void AddListener(AddOnContentListener* listener) = 0;
    virtual void RemoveListener(AddOnContentListener* listener) = 0;
    virtual uint32_t GetFlags() const = 0;

protected:
    ~AddOnContentHub() = default;
};

AddOnContentHub* GetAddOnContentHub();
void SetAddOnContentHub(AddOnContentHub* hub);

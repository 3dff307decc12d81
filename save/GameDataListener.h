#pragma once
// What the GameData tells the world systems that keep saved state: a new game started, and the
// live save blocks were replaced by loaded ones. A listener that does not care does nothing.
#include <cstdint>

struct GameSaveBlocks;

class GameDataListener {
public:
    virtual ~GameDataListener() = default;
    virtual void OnNewGame(GameSaveBlocks& blocks) { (void)blocks; }
    virtual void OnBeforeSave(GameSaveBlocks& blocks) { (void)blocks; }
    virtual void OnAfterSave(GameSaveBlocks& blocks) { (void)blocks; }
    // `options` holds at least one byte; the first asks for a reset of granted add-on items.
    virtual void OnGameDataReplaced(GameSaveBlocks& blocks, const uint8_t* options)
    {
        (void)blocks;
        (void)options;
    }
};

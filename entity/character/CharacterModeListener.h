#pragma once
// CharacterModeListener: hears a character's engagement mode change (the AI combat component
// registers one with the character's status component). Mode row ids are rows of data table 223,
// 0 for the definition row's own values. Main thread.
#include <cstdint>

class CharacterModeListener {
public:
    virtual void OnModeChanged(uint32_t oldModeRow, uint32_t newModeRow) = 0;

protected:
    ~CharacterModeListener() = default;
};

#pragma once
// PlayRecordManager: the play records. One instance, created by the world-system builder and
// reached through g_playRecordManager from then until the builder's destroy pass; its world-system
// operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

struct DataRow;

class PlayRecordManager : public WorldObject<PlayRecordManager> {
public:
    PlayRecordManager() = default;
    ~PlayRecordManager() override;

    // The progress record's current row (null: none); while it holds one, defeated hostiles
    // pay less money.
    const DataRow* GetCurrentRow() const { return m_currentRow; }
    void SetCurrentRow(const DataRow* row) { m_currentRow = row; }

private:
    const DataRow* m_currentRow = nullptr;
};

extern PlayRecordManager* g_playRecordManager;

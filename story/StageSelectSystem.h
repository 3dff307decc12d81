#pragma once
// StageSelectSystem: stage selection. One instance, created by the world-system builder and reached
// through g_stageSelectSystem from then until the builder's destroy pass; its world-system
// operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

struct DataRow;

class StageSelectSystem : public WorldObject<StageSelectSystem> {
public:
    StageSelectSystem() = default;
    ~StageSelectSystem() override;

    // The selected stage's row (null: no stage is selected).
    const DataRow* GetSelectedStage() const { return m_selected; }
    void SelectStage(const DataRow* row) { m_selected = row; }

private:
    const DataRow* m_selected = nullptr;
};

extern StageSelectSystem* g_stageSelectSystem;

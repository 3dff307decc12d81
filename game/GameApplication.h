#pragma once
// The game's application object: created by the program's entry point on its stack and handed
// to RunPlatformMain, which calls it through GameApplicationBase. It completes the game window's
// description from the start-up options and runs the game frame. Main thread only.
#include "platform/app/GameApplicationBase.h"

class GameApplication : public GameApplicationBase {
public:
    static constexpr uint32_t kSceneNodeCapacity = 393216;

    Result Initialize() override;
    void ReadStartupConfig(WindowDescription& description) override;
    void ConfigureSceneNodePool(SceneNodePoolParameters& parameters) override;
    void Shutdown() override;
    void Update() override;
    void Stop(uint64_t a, uint64_t b, uint64_t c) override;
    bool IsBusy() override;

    uint64_t FrameCount() const { return m_frames; }

private:
    uint64_t m_frames = 0;
    bool m_stopping = false;
};

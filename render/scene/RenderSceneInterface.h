#pragma once
// RenderSceneInterface: the object game code creates render-scene objects through, with the view
// table, the on-screen views by id, the registered render worlds and the visibility batching. So
// far the least the renderer's frame needs: its frame steps succeed and do nothing, it reports
// how many visibility sweeps views remain for (none until views exist; tests may ask for sweeps)
// and places no view in a batch, and it describes the main on-screen view (none until one is
// registered). Owned by the Renderer; main thread.
#include <cstdint>

class RenderSceneInterface {
public:
    static constexpr uint8_t kNoView = 255;

    // The main on-screen view as the settings and the LOD bias read it.
    struct MainView {
        uint32_t outputWidth = 0;
        uint32_t outputHeight = 0;
        uint32_t renderWidth = 0;
        bool temporalJitter = false;
        uint32_t dynamicScalePercent = 100;
    };

    bool Initialize(void* particlePool)
    {
        m_particlePool = particlePool;
        return true;
    }
    void Shutdown() { m_particlePool = nullptr; }
    void UpdateWorldSlotViews() {}
    void PrepareViews() {}
    void SubmitCameraJobs() {}
    void RunCameraJobs() {}

    // The frame's sweeps: BeginSweeps arms them, ViewsRemain answers before each sweep and
    // EndSweep counts one off.
    void BeginSweeps() { m_sweepsLeft = m_sweepsPerFrame; }
    bool ViewsRemain() const { return m_sweepsLeft != 0; }
    void EndSweep()
    {
        if (m_sweepsLeft != 0)
            --m_sweepsLeft;
    }
    // Fills batch `batch` of sweep `sweep`; false when no view is left for it.
    bool AssignVisibilityBatch(uint32_t batch, uint32_t sweep)
    {
        (void)batch, (void)sweep;
        return false;
    }
    // Sweeps a frame runs until views exist (tests).
    void SetSweepsPerFrame(uint32_t sweeps) { m_sweepsPerFrame = sweeps; }

    uint8_t GetMainViewIndex() const { return m_mainView; }
    const MainView* GetMainView() const { return m_mainView == kNoView ? nullptr : &m_mainViewInfo; }
    // Registers (or with kNoView forgets) the main on-screen view's description.
    void SetMainView(uint8_t index, const MainView& view)
    {
        m_mainView = index;
        m_mainViewInfo = view;
    }
    // The first state word (its trailing zero bits are the screen composite's quality level).
    uint32_t GetStateWord() const { return m_stateWord; }

private:
    void* m_particlePool = nullptr;
    uint32_t m_sweepsPerFrame = 0;
    uint32_t m_sweepsLeft = 0;
    uint8_t m_mainView = kNoView;
    MainView m_mainViewInfo;
    uint32_t m_stateWord = 1;
};

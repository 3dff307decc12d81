// The bodies of the renderer's job groups. Every job of a group runs the same body; once-per-
// frame work is taken by the first job through a claim flag, per-pass work through a counter.
#include "render/Renderer.h"

#include "gpu/GpuDevice.h"
#include "gpu/commands/GpuCommandList.h"
#include "render/core/RenderPass.h"

namespace {

// The index of the calling thread's command list among the device's recorders; 32 when none.
uint32_t CurrentRecorderIndex()
{
    const GpuCommandList* list = GpuCommandList::OfCurrentThread();
    const GpuDevice* device = GpuDevice::Get();
    if (list == nullptr || device == nullptr)
        return GpuDevice::kMaxRecorders;
    for (uint32_t i = 0; i < GpuDevice::kMaxRecorders; ++i)
        if (device->GetRecorder(i) == list)
            return i;
    return GpuDevice::kMaxRecorders;
}

}  // namespace

bool Renderer::ClaimCounted(uint32_t claim)
{
    std::atomic<uint32_t>& flag = claim < 4 ? m_claims[claim] : m_frameMemoryClaim;
    if (!Claim(flag))
        return false;
    m_claimsTaken[claim].fetch_add(1);
    return true;
}

void Renderer::NoteGroupRun(uint32_t group)
{
    // Only the job that marks the group first draws a number, so no number is lost to a job
    // of the same group that came second.
    uint32_t none = 0;
    if (m_groupRunOrder[group].load(std::memory_order_relaxed) == 0 &&
        m_groupRunOrder[group].compare_exchange_strong(none, ~0u))
        m_groupRunOrder[group].store(m_groupRunSequence.fetch_add(1) + 1);
}

void Renderer::FrameBeginJob()
{
    NoteGroupRun(kFrameBeginGroup);
    if (ClaimCounted(0)) {
        m_claims[1].store(0);
        m_claims[2].store(0);
        m_claims[3].store(0);
        m_weather.GetWindSystem().FrameUpkeep();
    }
    if (m_frameMemory.IsTrackingLists())
        m_frameMemory.MarkListUsed(CurrentRecorderIndex());
    if (ClaimCounted(4))
        (void)m_frameMemory.BeginFrame();
    m_terrain.FrameBegin();
}

void Renderer::ObjectUpdateJob()
{
    NoteGroupRun(kObjectUpdateGroup);
    if (ClaimCounted(1))
        m_vegetation.FrameStep();
}

void Renderer::SceneUpdateJob()
{
    NoteGroupRun(kSceneUpdateGroup);
    // The view table's frustums come with the views; nothing is split between the jobs yet.
    (void)ClaimCounted(2);
}

void Renderer::LateUpdateJob()
{
    NoteGroupRun(kLateUpdateGroup);
    if (ClaimCounted(3))
        m_water.LateStep();
}

void Renderer::RecordPassesJob()
{
    NoteGroupRun(kRecordGroup);
    for (;;) {
        const uint32_t i = m_recordCounter.fetch_add(1);
        if (i >= kPassCount)
            return;
        if (i == kChainedPasses[0]) {
            for (uint32_t slot : kChainedPasses)
                if (m_passes[slot] != nullptr)
                    m_passes[slot]->Record();
        } else if (i != kChainedPasses[1] && i != kChainedPasses[2]) {
            if (m_passes[i] != nullptr)
                m_passes[i]->Record();
        }
    }
}

void Renderer::ViewPrepareJob(uint32_t index)
{
    (void)index;
    NoteGroupRun(kViewPrepareGroup);
    m_sceneBindings.BindCommonTextures(GpuCommandList::OfCurrentThread());
}

void Renderer::ViewRecordJob(uint32_t sweep)
{
    NoteGroupRun(kViewRecordGroup);
    for (;;) {
        const uint32_t i = m_viewRecordCounter.fetch_add(1);
        if (i >= kPassCount)
            return;
        // Pass 0 records its views on the main thread.
        if (i != 0 && m_passes[i] != nullptr)
            m_passes[i]->RecordView(sweep);
    }
}

void Renderer::FrameFinishJob()
{
    NoteGroupRun(kFrameFinishGroup);
    for (;;) {
        const uint32_t i = m_finishCounter.fetch_add(1);
        if (i >= kPassCount)
            return;
        if (m_passes[i] != nullptr)
            m_passes[i]->FinishFrame();
    }
}

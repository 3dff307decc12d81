#pragma once
// Test passes for the renderer's 38 slots, shared by the renderer's own tests and by the
// program-level frame test. Each test pass records what the renderer asks of it, and in Record
// writes one packet (type 20, which the device ignores) tagged with its slot, the recorder it ran
// on and the order of the write among the frame's test packets. No test framework here: the
// program-level test runs these passes inside the program.
#include "gpu/GpuDevice.h"
#include "gpu/commands/GpuCommandList.h"
#include "gpu/commands/GpuPackets.h"
#include "data/resource/Resource.h"
#include "render/Renderer.h"
#include "render/core/RenderPass.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace renderer_testing {

// What the passes saw, shared by all of them.
struct PassLog {
    std::mutex lock;
    std::vector<uint32_t> records;  // slots in the order their Record ran
    std::vector<std::thread::id> recordThreads;
    std::atomic<uint32_t> readyQuestions[Renderer::kPassCount] = {};
    std::atomic<uint32_t> finishes[Renderer::kPassCount] = {};
    std::atomic<uint32_t> prepares[Renderer::kPassCount] = {};
    std::atomic<uint32_t> recordViews[Renderer::kPassCount] = {};
    // The order tag of the next test packet of the frame.
    std::atomic<uint32_t> packetSequence{0};
    // Records that ran on a thread without a command list (their packets are lost).
    std::atomic<uint32_t> recordsWithoutList{0};
    // The pass in this slot answers false when asked whether its resources are ready.
    uint32_t refusingSlot = ~0u;
    // The pass in this slot requests this path during its initialisation.
    uint32_t requestingSlot = ~0u;
    std::string requestedPath;
    // 0: every slot records under a key of its own; n: slots s and s + n share a key, so that
    // the device's tie rule decides their order.
    uint32_t keyGroups = 0;
    // How long each Record takes (microseconds): long enough, the record group's jobs share the
    // passes between their threads instead of one thread taking them all.
    uint32_t recordMicroseconds = 0;
    // The frame's records (a new frame).
    void Clear()
    {
        std::lock_guard<std::mutex> guard(lock);
        records.clear();
        recordThreads.clear();
        packetSequence = 0;
        recordsWithoutList = 0;
    }
    // Everything, counters included (a new test).
    void Reset()
    {
        Clear();
        for (uint32_t slot = 0; slot < Renderer::kPassCount; ++slot)
            readyQuestions[slot] = finishes[slot] = prepares[slot] = recordViews[slot] = 0;
    }
    uint32_t TotalReadyQuestions() const
    {
        uint32_t total = 0;
        for (const std::atomic<uint32_t>& questions : readyQuestions)
            total += questions.load();
        return total;
    }
};

inline PassLog& Log()
{
    static PassLog log;
    return log;
}

// The recorder index of the calling thread (32 when it has none).
inline uint32_t RecorderOfThisThread()
{
    const GpuCommandList* list = GpuCommandList::OfCurrentThread();
    for (uint32_t i = 0; i < GpuDevice::kMaxRecorders; ++i)
        if (GpuDevice::Get() != nullptr && GpuDevice::Get()->GetRecorder(i) == list)
            return i;
    return GpuDevice::kMaxRecorders;
}

// The sort key a test pass records under with `keyGroups` key groups (0: one key per slot).
inline uint64_t TestPassKey(uint32_t slot, uint32_t keyGroups)
{
    return (uint64_t{0x100} + (keyGroups != 0 ? slot % keyGroups : slot)) << 31;
}

// The sort key a test pass records under now.
inline uint64_t TestPassKey(uint32_t slot)
{
    return TestPassKey(slot, Log().keyGroups);
}

// A test pass's packet: its slot in the value byte, its recorder in the first value, the order of
// its write in the second.
class TestPass : public RenderPass {
public:
    explicit TestPass(uint32_t slot) : m_slot(slot) {}
    void Record() override
    {
        PassLog& log = Log();
        {
            std::lock_guard<std::mutex> guard(log.lock);
            log.records.push_back(m_slot);
            log.recordThreads.push_back(std::this_thread::get_id());
        }
        if (log.recordMicroseconds != 0)
            std::this_thread::sleep_for(std::chrono::microseconds(log.recordMicroseconds));
        GpuCommandList* list = GpuCommandList::OfCurrentThread();
        if (list == nullptr) {
            ++log.recordsWithoutList;
            return;
        }
        list->SetSortKey(TestPassKey(m_slot));
        auto* packet = static_cast<ShadingRatePacket*>(
            list->AllocatePacket(PacketTypeNumber(GpuPacketType::kShadingRate), sizeof(ShadingRatePacket)));
        if (packet == nullptr)
            return;
        packet->value = static_cast<uint8_t>(m_slot);
        packet->reserved = 0;
        packet->values[0] = static_cast<uint16_t>(RecorderOfThisThread());
        packet->values[1] = static_cast<uint16_t>(log.packetSequence.fetch_add(1));
        packet->values[2] = 0;
        list->PushPacket(packet);
    }
    void PrepareView(uint32_t) override { ++Log().prepares[m_slot]; }
    void RecordView(uint32_t) override { ++Log().recordViews[m_slot]; }
    void FinishFrame() override { ++Log().finishes[m_slot]; }
    bool OnResourcesReady() override
    {
        ++Log().readyQuestions[m_slot];
        if (m_resource != nullptr && m_resource->GetResultState() != Resource::kResultLoaded)
            return false;
        return m_slot != Log().refusingSlot;
    }
    void Shutdown() override
    {
        if (m_resource != nullptr)
            m_resource->Release();
        m_resource = nullptr;
    }
    bool Initialize()
    {
        if (!InitBase())
            return false;
        if (m_slot == Log().requestingSlot) {
            m_resource = RequestResource(Log().requestedPath.c_str());
            if (m_resource == nullptr)
                return false;
        }
        return true;
    }
    Resource* GetRequestedResource() const { return m_resource; }

private:
    uint32_t m_slot;
    Resource* m_resource = nullptr;
};

template <uint32_t Slot>
RenderPass* CreateTestPass()
{
    return new TestPass(Slot);
}

inline bool InitializeTestPass(Renderer&, RenderPass* pass)
{
    return static_cast<TestPass*>(pass)->Initialize();
}

template <uint32_t... Slots>
void InstallTestPasses(std::integer_sequence<uint32_t, Slots...>)
{
    (Renderer::SetPassFactory(Slots, Renderer::PassFactory{&CreateTestPass<Slots>, &InitializeTestPass}), ...);
}

// Test passes in all 38 slots.
inline void InstallAllTestPasses()
{
    InstallTestPasses(std::make_integer_sequence<uint32_t, Renderer::kPassCount>());
}

}  // namespace renderer_testing

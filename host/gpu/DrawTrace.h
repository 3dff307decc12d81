#pragma once
// DrawTrace: what the device's draws and dispatches did, for tests to inspect: counts always,
// and with recording on one entry per executed draw or dispatch (pipeline, root arguments, bound
// views with their resources and states, targets, viewport, scissor, arguments). Predicated
// commands that were skipped are counted, not traced. Owned by the device; written by the
// queues' executing thread, read by tests after the queues are idle. Thread-safe.
#include "host/gpu/DrawRecord.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace host::gpu {

// One view a draw read or wrote: its kind, its shader register ('t', 'u' or 'b' and number;
// targets: 'o' and index, depth: 'd'), the resource, the first subresource and the state that
// subresource was in when the command ran.
struct TracedView {
    ViewKind kind = ViewKind::kNone;
    char registerClass = 't';
    uint32_t registerIndex = 0;
    Resource* resource = nullptr;
    uint32_t subresource = 0;
    uint32_t format = 0;
    uint32_t state = 0;
};

struct TraceEntry {
    DrawKind kind = DrawKind::kDraw;
    bool indirect = false;
    std::string list;  // the command list's name
    const PipelineState* pipeline = nullptr;
    const RootSignature* rootSignature = nullptr;
    std::vector<RootArgument> rootArguments;
    std::vector<uint32_t> constants;  // the root constants, in parameter order
    std::vector<TracedView> views;    // shader views, then targets, then depth
    Viewport viewport;
    Rect scissor;
    uint32_t topology = 0;
    uint32_t arguments[5] = {};

    // The view bound at register `name` ("t0", "u1", "o0", "d"); null when none.
    const TracedView* View(const char* name) const;
    // The render targets' resources in order.
    std::vector<Resource*> Targets() const;
};

class DrawTrace {
public:
    // Entries are kept only while recording is on (counts always are).
    void SetRecording(bool on);
    bool Recording() const;

    void Add(TraceEntry entry);
    void CountDraw() { Count(m_draws); }
    void CountDispatch() { Count(m_dispatches); }
    void CountPredicated() { Count(m_predicated); }
    void CountRefused() { Count(m_refused); }

    uint64_t Draws() const { return Read(m_draws); }
    uint64_t Dispatches() const { return Read(m_dispatches); }
    uint64_t PredicatedSkips() const { return Read(m_predicated); }
    // Draws and dispatches the validator refused to run.
    uint64_t Refused() const { return Read(m_refused); }
    // The entries so far, and forgets them.
    std::vector<TraceEntry> Take();
    std::vector<TraceEntry> Entries() const;
    // Counters and entries back to zero.
    void Clear();

private:
    void Count(uint64_t& counter)
    {
        std::lock_guard lock(m_mutex);
        ++counter;
    }
    uint64_t Read(const uint64_t& counter) const
    {
        std::lock_guard lock(m_mutex);
        return counter;
    }

    mutable std::mutex m_mutex;
    bool m_recording = false;
    std::vector<TraceEntry> m_entries;
    uint64_t m_draws = 0;
    uint64_t m_dispatches = 0;
    uint64_t m_predicated = 0;
    uint64_t m_refused = 0;
};

}  // namespace host::gpu

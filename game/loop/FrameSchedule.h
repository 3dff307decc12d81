#pragma once
// The one table the frame phase graph is built from: every node of every phase, in run order
// within its phase, with its channel and hold masks, and every frame job with the jobs it waits
// for. The graph builder reads it, and so do the stand-in bindings of steps whose systems are
// not there yet, so the schedule exists in exactly one place.
#include <cstddef>
#include <cstdint>

#include "game/jobs/FrameDelegate.h"
#include "game/loop/FrameStep.h"

enum class ScheduleNodeKind : uint8_t {
    kCall = 0,        // calls the step with the node's timer
    kSubmit = 1,      // submits ParallelJob `job` (its body is the step)
    kJoin = 2,        // runs JoinJob `job`, which waits for the listed ParallelJobs
    kHookedJob = 3,   // ParallelJob `job` without a node, submitted by the renderer's frame hook
};

struct ScheduleEntry {
    static constexpr int kMaxLinks = 15;

    uint16_t phase;
    ScheduleNodeKind kind;
    DelegateForm form;       // of the call, or of the job body
    int8_t job;              // JobTable index; -1 for calls
    FrameStep step;          // the call target or job body; kCount for joins
    uint8_t channelMask;     // bits 0 to 7
    uint32_t holdMask;       // bits 0 to 16
    bool runsWhileHeld;
    int8_t linkCount;        // Submit: jobs it runs after; Join: jobs it waits for
    int8_t links[kMaxLinks];
};

namespace frame_schedule {

constexpr int kPhaseCount = 369;

// The whole schedule in phase order; nodes of a phase appear in their run order.
const ScheduleEntry* Entries();
size_t EntryCount();

}  // namespace frame_schedule

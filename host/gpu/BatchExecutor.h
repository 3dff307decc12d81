#pragma once
// Runs one recorded batch on the GPU timeline: the copy engine (buffer and texture copies through
// placed footprints, whole-resource copies, discards), barriers, queries and predication, with
// the validator's state checks on every use, clears, draws and dispatches (DrawExecution.h).
// Predicated clears, draws and dispatches are skipped and counted in the device's trace.
#include "host/gpu/GpuTypes.h"
#include "host/gpu/RecordedCommand.h"

namespace host::gpu {

class Device;

void ExecuteBatch(Device& device, const RecordedBatch& batch, CommandListType queueType);

}  // namespace host::gpu

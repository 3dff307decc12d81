#pragma once
// Runs one recorded batch on the GPU timeline: the copy engine (buffer and texture copies through
// placed footprints, whole-resource copies, discards), barriers, queries and predication, with
// the validator's state checks on every use. Draws and dispatches will run behind one function
// taking a fully resolved draw record, beside these.
#include "host/gpu/GpuTypes.h"
#include "host/gpu/RecordedCommand.h"

namespace host::gpu {

class Device;

void ExecuteBatch(Device& device, const RecordedBatch& batch, CommandListType queueType);

}  // namespace host::gpu

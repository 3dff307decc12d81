#pragma once
// Writing request data into a GPU destination of the software device: the bytes go straight into
// the resource's memory at the places its subresource layout gives. The data is laid out as the
// copy footprints describe: a texture region's rows at a 256-byte pitch, multiple subresources at
// their placed footprints, tiles as whole 64 KiB tiles of 64 rows of 1024 bytes.
//
// Used by the device's workers for direct destinations and by the program's CPU copies, so that
// both routes lay data out one way. Every size, box and subresource is checked against the
// resource; nothing is written outside it.
#include "host/dstorage/StorageApi.h"

#include <cstdint>

namespace host::dstorage {

// The bytes a GPU destination takes (0 when the destination is unusable): what a request's
// uncompressed size must be for it.
uint64_t GpuDestinationSize(DestinationType type, const Destination& destination);

// kInvalidArg when the destination is not a GPU kind, names no resource, lies outside it, or
// `size` is smaller than the destination takes.
HResult WriteToGpuDestination(DestinationType type, const Destination& destination, const void* data, uint64_t size);

}  // namespace host::dstorage

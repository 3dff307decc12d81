#pragma once
// Which entries of the frame's merged list a render worker translates. With one worker it takes
// the whole list. With W workers the last one takes nothing (it finishes the frame), and the
// other W - 1 cut the list near equal parts, each share starting and ending only at a split-point
// packet, so that everything between two split points lands in one command list.
#include "gpu/commands/GpuPacketMerge.h"

#include <cstdint>

// The packet type that marks a split point.
constexpr uint32_t kSplitPointPacketType = 37;

// [*start, *end) of `worker`'s share of the n entries.
void ChooseTranslationShare(const PacketEntry* entries, uint32_t n, uint32_t worker, uint32_t workers,
                            uint32_t* start, uint32_t* end);

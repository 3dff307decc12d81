#pragma once
// The name tables of the map-data files: `count` 32-bit offsets at `tableOffset`, each relative
// to the table, to a name record; where the record's text starts depends on the file kind.
#include <cstdint>
#include <deque>

#include "platform/core/Result.h"

class ResourcePath;

enum MapNameTextPlacement : uint8_t {
    kMapNameTextAtByte1,  // the record's byte 1 gives the text's offset in the record
    kMapNameTextAfter4,   // the text starts 4 bytes into the record
};

// Appends the names to `out`; 0x96150023 when the table, a record or a text (with its
// terminating zero) does not lie within the `size` bytes.
Result ReadMapNameTable(const uint8_t* data, uint64_t size, uint32_t count, uint32_t tableOffset,
                        MapNameTextPlacement placement, std::deque<ResourcePath>* out);

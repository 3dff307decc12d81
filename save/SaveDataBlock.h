#pragma once
// Save-data blocks in a report's data block area: a 16-byte header (header size, CRC-32 of the
// serialised bytes, save-data version, serialised size) followed by the serialised bytes. The
// serialisers write plain fixed binary layouts, little-endian, field by field in declaration
// order, so that a report shows the saved state without the save files' own formats.
#include <cstdint>

struct GameSaveBlocks;
struct ReportDataArea;
struct SystemConfiguration;

constexpr uint32_t kSaveBlockHeaderSize = 16;
// Version of the system save data (the date of its layout).
constexpr uint32_t kSystemSaveVersion = 201608301;
// Room the system configuration's block takes in the area, header included.
constexpr uint32_t kSystemConfigurationBlockRoom = 1336;

struct SaveDataBlockHeader {
    uint32_t headerSize;
    uint32_t crc;
    uint32_t version;
    uint32_t dataSize;
};

// Serialisers: the bytes needed; they write only when `capacity` holds them all.
uint32_t SerializeSystemConfiguration(const SystemConfiguration& configuration, uint8_t* out, uint32_t capacity);
uint32_t SerializeGameSaveBlocks(const GameSaveBlocks& blocks, uint8_t* out, uint32_t capacity);
uint32_t SerializeSystemFlags(uint32_t flags, uint8_t* out, uint32_t capacity);

// Fills the header at `block` for the `dataSize` serialised bytes that follow it.
void FillSaveDataBlockHeader(uint8_t* block, uint32_t dataSize, uint32_t version);
// Completes a block whose `dataSize` bytes were serialised after the header at the area's
// cursor, in `room` reserved bytes: it counts (cursor and free count move by `room`, the last
// block is header + data) only when the data fits the room after the header. The caller
// checked that the area has `room` free.
bool CommitSaveDataBlock(ReportDataArea& area, uint32_t room, uint32_t dataSize, uint32_t version);
// One exact-size block each: the game-save blocks, and the system save's flag word; nothing
// when the area has no room for the whole block.
bool WriteGameSaveReportBlock(ReportDataArea& area, const GameSaveBlocks& blocks);
bool WriteSystemFlagsReportBlock(ReportDataArea& area, uint32_t flags);
// The system configuration's block: nothing when the area has less than 1336 bytes free or the
// serialised record is above 1320 bytes.
bool WriteSystemConfigurationBlock(ReportDataArea& area, const SystemConfiguration& configuration);

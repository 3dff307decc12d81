#include "save/SaveDataBlock.h"

#include "platform/core/Crc32.h"
#include "platform/core/ReportDataArea.h"
#include "save/GameSaveBlocks.h"
#include "save/SystemConfiguration.h"

#include <cstring>

namespace save_block_detail {

// Little-endian fields at a bounded cursor; counts what would be written past the end too,
// so that the caller learns the size needed.
class FieldWriter {
public:
    FieldWriter(uint8_t* out, uint32_t capacity) : m_out(out), m_capacity(capacity) {}
    FieldWriter& Unsigned(uint64_t value, uint32_t bytes)
    {
        for (uint32_t i = 0; i < bytes; ++i) {
            if (m_size < m_capacity && m_out != nullptr)
                m_out[m_size] = static_cast<uint8_t>(value >> (8 * i));
            ++m_size;
        }
        return *this;
    }
    FieldWriter& U8(uint32_t value) { return Unsigned(value, 1); }
    FieldWriter& U16(uint32_t value) { return Unsigned(value, 2); }
    FieldWriter& U32(uint32_t value) { return Unsigned(value, 4); }
    FieldWriter& U64(uint64_t value) { return Unsigned(value, 8); }
    uint32_t Size() const { return m_size; }

private:
    uint8_t* m_out;
    uint32_t m_capacity;
    uint32_t m_size = 0;
};

// Writes a whole block (header and data) at the cursor when it fits the free bytes.
template <typename Serialise>
bool WriteExactBlock(ReportDataArea& area, Serialise serialise)
{
    const uint32_t needed = serialise(nullptr, 0);
    if (area.freeBytes < kSaveBlockHeaderSize || area.freeBytes - kSaveBlockHeaderSize < needed)
        return false;
    serialise(area.WritePosition() + kSaveBlockHeaderSize, needed);
    return CommitSaveDataBlock(area, kSaveBlockHeaderSize + needed, needed, kSystemSaveVersion);
}

}  // namespace save_block_detail

using save_block_detail::FieldWriter;

uint32_t SerializeSystemConfiguration(const SystemConfiguration& configuration, uint8_t* out, uint32_t capacity)
{
    FieldWriter probe(nullptr, 0);
    const auto write = [&configuration](FieldWriter& writer) {
        const DisplaySettings& display = configuration.display;
        writer.U32(static_cast<uint32_t>(display.windowType)).U16(display.width).U16(display.height);
        writer.U8(display.monitorIndex).U8(display.isFullscreenHdr).U8(display.isFullscreenStereo);
        writer.U8(display.isDisableVSync).U64(display.adapterId).U64(display.fullscreenOutputId);
        writer.U32(display.refreshRateNumerator).U32(display.refreshRateDenominator);
        writer.U32(configuration.graphics.frameRateNumerator).U32(configuration.graphics.frameRateDenominator);
    };
    write(probe);
    if (probe.Size() <= capacity && out != nullptr) {
        FieldWriter writer(out, capacity);
        write(writer);
    }
    return probe.Size();
}

uint32_t SerializeGameSaveBlocks(const GameSaveBlocks& blocks, uint8_t* out, uint32_t capacity)
{
    FieldWriter probe(nullptr, 0);
    const auto write = [&blocks](FieldWriter& writer) {
        writer.U32(blocks.flags);
        const DlcItemListData& items = blocks.dlcItems;
        for (uint32_t status : items.status)
            writer.U32(status);
        for (const DlcItemListData::Pair& pair : items.pairs)
            writer.U32(pair.rowId).U32(pair.recordIndex);
        writer.U32(items.pairCount);
        for (uint32_t index : items.freeIndices)
            writer.U32(index);
        writer.U32(items.freeCount).U8(items.freeStackFilled);
        for (uint32_t slot : blocks.equipmentSlots)
            writer.U32(slot);
        for (uint32_t slot : blocks.equipmentSecondSet)
            writer.U32(slot);
        for (uint32_t word : blocks.equipmentFollow)
            writer.U32(word);
        for (const CharacterSkinData::Record& record : blocks.characterSkins.records)
            writer.U32(record.skinId).U32(record.reserved[0]).U32(record.reserved[1]);
        writer.U32(blocks.characterSkins.recordCount).U32(blocks.characterSkins.flags);
        const WeaponSkinData& weapons = blocks.weaponSkins;
        for (const WeaponSkinData::Entry& entry : weapons.entries)
            writer.U32(entry.skinId).U32(entry.value);
        writer.U32(weapons.count).U32(weapons.counters[0]).U32(weapons.counters[1]).U32(weapons.selectedSkinId);
    };
    write(probe);
    if (probe.Size() <= capacity && out != nullptr) {
        FieldWriter writer(out, capacity);
        write(writer);
    }
    return probe.Size();
}

uint32_t SerializeSystemFlags(uint32_t flags, uint8_t* out, uint32_t capacity)
{
    if (capacity >= 4 && out != nullptr)
        FieldWriter(out, capacity).U32(flags);
    return 4;
}

void FillSaveDataBlockHeader(uint8_t* block, uint32_t dataSize, uint32_t version)
{
    SaveDataBlockHeader header;
    header.headerSize = kSaveBlockHeaderSize;
    header.crc = Crc32(0, block + kSaveBlockHeaderSize, dataSize);
    header.version = version;
    header.dataSize = dataSize;
    FieldWriter(block, kSaveBlockHeaderSize).U32(header.headerSize).U32(header.crc).U32(header.version).U32(header.dataSize);
}

bool CommitSaveDataBlock(ReportDataArea& area, uint32_t room, uint32_t dataSize, uint32_t version)
{
    if (room < kSaveBlockHeaderSize || dataSize > room - kSaveBlockHeaderSize || room > area.freeBytes)
        return false;
    FillSaveDataBlockHeader(area.WritePosition(), dataSize, version);
    area.CommitBlock(room, dataSize + kSaveBlockHeaderSize);
    return true;
}

bool WriteSystemConfigurationBlock(ReportDataArea& area, const SystemConfiguration& configuration)
{
    if (area.freeBytes < kSystemConfigurationBlockRoom)
        return false;
    const uint32_t size = SerializeSystemConfiguration(configuration, area.WritePosition() + kSaveBlockHeaderSize,
                                                       kSystemConfigurationBlockRoom - kSaveBlockHeaderSize);
    return CommitSaveDataBlock(area, kSystemConfigurationBlockRoom, size, kSystemSaveVersion);
}

bool WriteGameSaveReportBlock(ReportDataArea& area, const GameSaveBlocks& blocks)
{
    return save_block_detail::WriteExactBlock(
        area, [&blocks](uint8_t* out, uint32_t capacity) { return SerializeGameSaveBlocks(blocks, out, capacity); });
}

bool WriteSystemFlagsReportBlock(ReportDataArea& area, uint32_t flags)
{
    return save_block_detail::WriteExactBlock(
        area, [flags](uint8_t* out, uint32_t capacity) { return SerializeSystemFlags(flags, out, capacity); });
}

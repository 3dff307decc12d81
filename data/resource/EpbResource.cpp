#include "data/resource/EpbResource.h"

#include <cstring>
#include <new>

#include "data/resource/MapDataBytes.h"
#include "data/resource/ResourceReadRequest.h"
#include "data/resource/ResourceResults.h"

TORVALE_DEFINE_RUNTIME_TYPE(EpbResource, Resource);

namespace {

// Header fields.
constexpr uint64_t kVersion = 0;
constexpr uint64_t kArrayCounts = 76;
constexpr uint64_t kArrayOffsets = 92;
constexpr uint64_t kNamedCount = 124;
constexpr uint64_t kBlockBOffset = 128;
constexpr uint64_t kBlockBSize = 132;
constexpr uint64_t kBlockAPresent = 136;
constexpr uint64_t kBlockAOffset = 140;
constexpr uint64_t kBlockASize = 144;
constexpr uint64_t kBlockCOffset = 148;
constexpr uint64_t kBlockCSize = 152;

// Load states of the steps, after the base's reading state.
enum EpbState : int32_t {
    kOpened = 4,
    kHeaderRead = 5,
    kArraysFirst = 6,  // 6 to 9: array (state - 6) is read next
    kBlockA = 10,
    kBlockB = 11,
    kBlockC = 12,
    kNames = 13,
    kClosed = 14,
};

constexpr uint8_t kOldFileKind = 8;

uint8_t* AllocateBlock(uint64_t size)
{
    return size == 0 ? nullptr : new (std::nothrow) uint8_t[size];
}

void FreeBlock(uint8_t*& block)
{
    delete[] block;
    block = nullptr;
}

bool BlockAListed(const uint8_t* header)
{
    return map_data::Read32(header, kBlockAPresent) != 0 && map_data::Read32(header, kBlockASize) != 0;
}

}  // namespace

EpbResource::EpbResource()
{
    SetFlags(kFlagKeepName);
}

EpbResource::~EpbResource()
{
    Unload();
    FreeBlock(m_blockA);
}

uint32_t EpbResource::GetVersion() const
{
    return m_header != nullptr ? map_data::Read32(m_header, kVersion) : 0;
}

uint32_t EpbResource::GetRecordCount(uint32_t array) const
{
    return m_header != nullptr && array < 4 ? map_data::Read32(m_header, kArrayCounts + 4 * array) : 0;
}

Result EpbResource::CheckLayout(const uint8_t* header, uint64_t fileSize)
{
    using map_data::Fits;
    using map_data::Read32;
    for (uint64_t i = 0; i < 4; ++i) {
        if (!Fits(Read32(header, kArrayOffsets + 4 * i), Read32(header, kArrayCounts + 4 * i), kRecordSize, fileSize)) {
            return kResultMapDataBad;
        }
    }
    if (BlockAListed(header) && !Fits(Read32(header, kBlockAOffset), Read32(header, kBlockASize), 1, fileSize)) {
        return kResultMapDataBad;
    }
    if (Read32(header, kNamedCount) != 0) {
        if (Read32(header, kBlockBSize) == 0) {
            return kResultMapDataNoMemory;
        }
        if (!Fits(Read32(header, kBlockBOffset), Read32(header, kBlockBSize), 1, fileSize)) {
            return kResultMapDataBad;
        }
    }
    if (!Fits(Read32(header, kBlockCOffset), Read32(header, kBlockCSize), 1, fileSize)) {
        return kResultMapDataBad;
    }
    return 0;
}

Result EpbResource::ParseNamedEntries(const uint8_t* block, uint64_t size, uint32_t count, uint32_t version,
                                      std::deque<NamedEntry>* out)
{
    uint64_t start = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (!map_data::Fits(start, 1, 8, size)) {
            return kResultMapDataBad;
        }
        const char* name = map_data::TextAt(block, start + block[start + 1], size);
        if (name == nullptr) {
            return kResultMapDataBad;
        }
        NamedEntry& entry = out->emplace_back();
        entry.id = map_data::Read32(block, start + 4);
        entry.kind = version < kOwnKindsVersion ? kOldFileKind : block[start + 2];
        entry.name.Assign(name);
        start += 9 + std::strlen(name);
    }
    return 0;
}

int32_t EpbResource::ReadInto(uint8_t* destination, uint64_t size, uint64_t offset)
{
    if (size == 0) {
        return kStepNext;
    }
    ResourceReadRequest* request = GetRequest();
    if (request == nullptr) {
        return kResultResourceNoRequest;
    }
    return request->Read(destination, size, offset);
}

Result EpbResource::AllocateBuffers()
{
    using map_data::Read32;
    for (uint64_t i = 0; i < 4; ++i) {
        const uint64_t count = Read32(m_header, kArrayCounts + 4 * i);
        if (count != 0 && (m_arrays[i] = AllocateBlock(count * kRecordSize)) == nullptr) {
            return kResultMapDataNoMemory;
        }
    }
    const uint64_t sizeA = BlockAListed(m_header) ? Read32(m_header, kBlockASize) : 0;
    const uint64_t sizeB = Read32(m_header, kNamedCount) != 0 ? Read32(m_header, kBlockBSize) : 0;
    const uint64_t sizeC = Read32(m_header, kBlockCSize);
    if ((sizeA != 0 && (m_blockA = AllocateBlock(sizeA)) == nullptr) ||
        (sizeB != 0 && (m_blockB = AllocateBlock(sizeB)) == nullptr) ||
        (sizeC != 0 && (m_blockC = AllocateBlock(sizeC)) == nullptr)) {
        return kResultMapDataNoMemory;
    }
    return 0;
}

int32_t EpbResource::Update()
{
    // Steps whose reads complete at once go on in the same call; a read that was issued
    // returns, and the loader polls it before calling again.
    for (;;) {
        const int32_t answer = Step();
        if (answer != kStepNext || GetLoadState() == kLoadDataReady) {
            return answer;
        }
    }
}

int32_t EpbResource::Step()
{
    using map_data::Read32;
    const int32_t state = GetLoadState();
    switch (state) {
    case kLoadReading: {
        SetLoadState(kOpened);
        const Result opened = OpenRequest();
        return Failed(opened) ? opened : kStepNext;
    }
    case kOpened:
        if (GetDataSize() < kHeaderSize) {
            return kResultMapDataBad;
        }
        FreeBlock(m_header);
        if ((m_header = AllocateBlock(kHeaderSize)) == nullptr) {
            return kResultMapDataNoMemory;
        }
        SetLoadState(kHeaderRead);
        return ReadInto(m_header, kHeaderSize, 0);
    case kHeaderRead: {
        const Result layout = CheckLayout(m_header, GetDataSize());
        if (Failed(layout)) {
            return layout;
        }
        FreeBlock(m_blockA);  // a reload reads it again
        const Result allocated = AllocateBuffers();
        if (Failed(allocated)) {
            return allocated;
        }
        SetLoadState(kArraysFirst);
        return kStepNext;
    }
    case kArraysFirst:
    case kArraysFirst + 1:
    case kArraysFirst + 2:
    case kArraysFirst + 3: {
        const uint64_t i = static_cast<uint64_t>(state - kArraysFirst);
        SetLoadState(state + 1);
        return ReadInto(m_arrays[i], Read32(m_header, kArrayCounts + 4 * i) * kRecordSize,
                        Read32(m_header, kArrayOffsets + 4 * i));
    }
    case kBlockA:
        SetLoadState(kBlockB);
        if (m_blockA != nullptr) {
            return ReadInto(m_blockA, Read32(m_header, kBlockASize), Read32(m_header, kBlockAOffset));
        }
        return kStepNext;
    case kBlockB:
        if (Read32(m_header, kNamedCount) != 0) {
            SetLoadState(kBlockC);
            return ReadInto(m_blockB, Read32(m_header, kBlockBSize), Read32(m_header, kBlockBOffset));
        }
        [[fallthrough]];
    case kBlockC:
        if (m_blockC != nullptr) {
            SetLoadState(kNames);
            return ReadInto(m_blockC, Read32(m_header, kBlockCSize), Read32(m_header, kBlockCOffset));
        }
        [[fallthrough]];
    case kNames: {
        if (m_blockB != nullptr) {
            const Result parsed = ParseNamedEntries(m_blockB, Read32(m_header, kBlockBSize),
                                                    Read32(m_header, kNamedCount), GetVersion(), &m_entries);
            FreeBlock(m_blockB);
            if (Failed(parsed)) {
                return parsed;
            }
        }
        SetLoadState(kClosed);
        const Result closed = CloseRequest();
        return Failed(closed) && closed != kResultResourceNoRequest ? closed : kStepNext;
    }
    case kClosed:
        SetLoadState(kLoadDataReady);
        return kStepNext;
    default: return kStepIdle;
    }
}

void EpbResource::Unload()
{
    FreeBlock(m_header);
    for (uint8_t*& array : m_arrays) {
        FreeBlock(array);
    }
    FreeBlock(m_blockB);
    FreeBlock(m_blockC);
    m_entries.clear();
}

uint64_t EpbResource::GetMemorySize()
{
    return GetDataSize() + sizeof(*this);
}

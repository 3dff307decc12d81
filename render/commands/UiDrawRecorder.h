#pragma once
// The UI's draw recording. The UI engine lays out on several workers at once; each worker
// writes into its own UiDrawRecorder (the one of its GpuCommandList's index), which takes
// 64-byte draw records from 2048-byte chunks of the frame's record area, vertices from
// 1024-vertex chunks of the frame's vertex area (or straight from the area for large draws), and
// lists every record with its 64-bit key in 1024-byte key blocks (63 entries and a link, as
// the command lists do) from the back of the record area. The areas and their four counters are
// shared by all recorders (atomic adds, a failed charge undone); a recorder is used by its own
// worker only. Everything lives for one frame.
#include <atomic>
#include <cstdint>

// The state the UI engine passes with each draw (48 bytes).
struct UiDrawState {
    uint32_t pipelineWord = 0;  // bit 31 ignored
    uint32_t samplerWord = 0;   // bit 31 ignored
    uint64_t depthBlendWord = 0;  // bits 0-12 and 32 ignored
    const void* texture = nullptr;  // null: the device's default texture
    // Bits 0-3 colour selector, 4-6 alpha selector, 7-8 state bits 0-1, 9-10 blend mode, 11
    // signed-distance-field shading, 12 marks the current target.
    uint32_t flags = 0;
    float sdf[3] = {};
    uint64_t sdfValue = 0;

    // Copies the whole state, clearing bit 31 of both 32-bit words and bits 0-12 and 32 of the
    // 64-bit word.
    static void Copy(UiDrawState& destination, const UiDrawState& source);
};
static_assert(sizeof(UiDrawState) == 48);

// Kinds: 16 line list, 17 line strip, 32 triangle list, 33 triangle strip, 34 quad list, 35
// quad strip (kind & 0xF0 is the topology class).
struct UiDrawRecord {
    uint32_t kind;
    uint32_t unused;
    UiDrawState state;
    uint32_t vertexCount;
    uint32_t firstVertex;  // index into the frame's vertex area
};
static_assert(sizeof(UiDrawRecord) == 64);

// The frame's record and vertex areas with their counters (owned by the UI batch renderer).
struct UiDrawArea {
    static constexpr uint32_t kRecordChunkBytes = 2048;
    static constexpr uint32_t kKeyBlockBytes = 1024;
    // A key block is charged with the room its later sort needs.
    static constexpr uint32_t kKeyBlockCharge = 3 * kKeyBlockBytes;
    static constexpr uint32_t kVertexChunkVertices = 1024;
    static constexpr uint32_t kLargeDrawVertices = 128;

    uint8_t* records = nullptr;
    uint32_t recordBytes = 0;
    uint8_t* vertices = nullptr;
    uint32_t vertexBytes = 0;
    uint32_t stride = 24;
    std::atomic<uint32_t> recordCharged{0};
    std::atomic<uint32_t> recordFront{0};
    std::atomic<uint32_t> recordBack{0};
    std::atomic<uint32_t> vertexUsed{0};

    // The counters to 0; without vertex memory every vertex request fails.
    void ResetFrame();
    // A record chunk from the front, a key block from the back, `bytes` of vertex memory; null
    // when the area is used up.
    uint8_t* TakeRecordChunk();
    uint8_t* TakeKeyBlock();
    uint8_t* TakeVertices(uint64_t bytes);
};

class UiDrawRecorder {
public:
    struct Entry {
        uint64_t key;
        const UiDrawRecord* record;
    };
    static_assert(sizeof(Entry) == 16);
    static constexpr uint32_t kBlockSlots = UiDrawArea::kKeyBlockBytes / sizeof(Entry);

    explicit UiDrawRecorder(UiDrawArea& area) : m_area(area) {}

    // Empty for a new frame: the first draw takes a new record chunk, vertex chunk and key block.
    void ResetFrame();
    // Records a draw of `vertexCount` vertices and answers where they go (the caller fills
    // them this frame), or null: record area full, no vertices, or vertex area full. A draw
    // whose key block cannot be had still answers its vertices but is not listed.
    void* AddDraw(uint32_t kind, uint32_t vertexCount, uint64_t key, const UiDrawState& state);

    // Listed draws this frame, and the key blocks (the first; each one's last slot links on).
    uint32_t EntryCount() const { return m_entryCount; }
    uint32_t BlockCount() const { return m_blockCount; }
    const Entry* FirstBlock() const { return m_firstBlock; }

private:
    UiDrawArea& m_area;
    uint8_t* m_recordChunk = nullptr;
    uint32_t m_recordUsed = UiDrawArea::kRecordChunkBytes;
    uint8_t* m_vertexChunk = nullptr;
    uint32_t m_vertexUsed = UiDrawArea::kVertexChunkVertices;
    Entry* m_firstBlock = nullptr;
    Entry* m_writeSlot = nullptr;
    uint32_t m_entriesLeft = 1;
    uint32_t m_blockCount = 0;
    uint32_t m_entryCount = 0;
};

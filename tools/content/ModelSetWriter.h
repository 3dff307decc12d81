#pragma once
// ModelSetWriter: builds the bytes of a model-set (".ssb") file from a tree of node
// descriptions, timelines with their clips and items, an optional skeleton binding record, the
// options record and the keyed records. Every node record is 144 bytes with zeroed run-time
// slots; blocks, strings and tables follow the record that points at them. Offsets are written
// relative to the bases the loader reads them from. Used by tests, fuzz seeds and the demo
// content; not thread-safe.
#include <cstdint>
#include <string>
#include <vector>

class ModelSetWriter {
public:
    static constexpr uint32_t kHeaderSize = 28;
    static constexpr uint32_t kNodeRecordSize = 144;
    static constexpr uint32_t kTimelineRecordSize = 36;
    static constexpr uint32_t kClipRecordSize = 32;
    static constexpr uint32_t kClipPayloadSize = 96;
    static constexpr uint32_t kItemSize = 48;
    static constexpr uint32_t kBindingEntrySize = 24;
    static constexpr uint32_t kKeyedRecordSize = 28;

    struct Shape {
        int32_t kind = 0;  // 1 box, 2 sphere, 3 and 4 capsule-like
        float values[3] = {};  // at +20, +24, +28 of the shape block
    };

    struct Node {
        int32_t kind = 0;
        int32_t id = 0;
        double translation[3] = {};
        float rotation[3] = {};
        float scale = 1.0f;
        std::string parentAttach;
        // The path of the kind (a string reference at +72, a plain string for kind 2001).
        std::string path;
        int32_t pathKindCode = 0;
        // Kind 1033: the optional second path.
        std::string secondPath;
        // Kind 1019: the optional sound bank of the effect block (kind code 1012 when set) and
        // the block's byte +4.
        std::string soundBank;
        uint8_t effectFlag = 0;
        // Kinds 1003, 2003, 2004: the sub-kind of the block; kind 2003 also the value at +16,
        // kind 2004 the float at +44; kind 3012 the locator value at +72.
        int32_t subKind = 0;
        int32_t value = 0;
        float subKindFloat = 0.0f;
        Shape shape;
        // Kind 1001: the model block (32 bytes; +24 is the run-time slot and stays zero).
        uint8_t modelBlock[32] = {};
        // Kind 2818: the extra record (a procedural motion record); none when empty.
        std::vector<uint8_t> extraRecord;
        std::vector<Node> children;
    };

    struct Clip {
        int32_t type = 0;
        int32_t startFrame = 0;
        int32_t lengthFrames = 0;
        int32_t item = 0;
        // The paths the clip type names (see the loader): `path` at payload +16 (+20 for 2005,
        // +28 for 2013), `secondPath` at +80 for 2008 and 2009; `attachName` at +24 for 2008
        // and 2009.
        std::string path;
        std::string secondPath;
        std::string attachName;
    };

    struct Item {
        int32_t kind = 0;
        int32_t nodeId = 0;  // read for kind 2002
    };

    struct Timeline {
        int32_t lengthFrames = 0;  // at +28
        std::vector<Clip> clips;
        std::vector<Item> items;
    };

    struct BindingEntry {
        int32_t nodeId = 0;
        std::string boneName;
        uint8_t used = 1;
    };

    struct KeyedRecord {
        int32_t key = 0;
        uint8_t rest[24] = {};
    };

    // The model set's id (the info record's first word).
    int32_t modelSetId = 0;
    std::vector<Node> roots;
    std::vector<Timeline> timelines;
    // Options record: table 367 row id and the bytes +8 and +9.
    int32_t optionsRow = 0;
    uint8_t optionsByte8 = 0;
    uint8_t optionsByte9 = 0;
    // The skeleton binding record, written when `skeletonFile` is not empty.
    std::string skeletonFile;
    std::vector<BindingEntry> bindings;
    std::vector<KeyedRecord> keyedRecords;

    std::vector<uint8_t> Build() const;
};

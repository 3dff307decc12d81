#pragma once
// ModelExtensionWriter: builds a model extension block ("MCEX") as a model file carries it in
// its CPU data block: the 40-byte header, the section table and the sections of type 1
// (physics: layer records, dependency and skeleton paths, the data-table row and the embedded
// collision body, IK collision body, skeleton and secondary-motion bytes), type 2 (body: one
// embedded collision body) and type 9 (44-byte named records); any other type is written as its
// raw bytes. The block's size is a multiple of 16. Used by tests and fuzz seeds; not
// thread-safe.
#include <cstdint>
#include <string>
#include <vector>

class ModelExtensionWriter {
public:
    struct PhysicsSection {
        std::vector<int32_t> layers;  // one record per layer number
        int32_t dependencyKind = 0;   // 1009: the dependency path is loaded
        std::string dependencyPath;
        int32_t tableRow = 0;         // data table 673 row of the extra resource
        int32_t skeletonKind = 0;     // 1007: the skeleton is loaded by path
        std::string skeletonPath;
        uint8_t ownMotion = 0;
        int32_t value32 = 0;          // the values at +32, +36 and +48
        int32_t value36 = 0;
        int32_t value48 = 0;
        std::vector<uint8_t> collision;
        std::vector<uint8_t> ikCollision;
        std::vector<uint8_t> skeleton;
        std::vector<uint8_t> motion;
    };
    struct NamedRecord {
        std::string name;
        int32_t values[6] = {};
        int32_t id = 0;
    };
    struct Section {
        int32_t type = 0;
        PhysicsSection physics;               // type 1
        std::vector<uint8_t> bodyCollision;   // type 2
        std::vector<NamedRecord> records;     // type 9
        std::vector<uint8_t> raw;             // other types: written after the type word
    };

    char tag[4] = {'M', 'C', 'E', 'X'};
    uint32_t version = 1;
    std::vector<Section> sections;

    std::vector<uint8_t> Build() const;

    // Section byte offsets of the fields read by the loader.
    static constexpr uint32_t kPhysicsSectionSize = 136;
    static constexpr uint32_t kBodySectionSize = 56;
    static constexpr uint32_t kRecordSectionSize = 24;
    static constexpr uint32_t kNamedRecordSize = 44;
};

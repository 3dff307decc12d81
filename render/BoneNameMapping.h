#pragma once
// BoneNameMapping: the renderer's table from a skeleton's bones to a model's skinning slots, made
// from the skeleton's bone names for one model kind. It holds one 4x3 entry per bone (the
// first three floats of each row of the bone's skinning matrix) that the skeleton's pose is
// written into, and counts the output passes and samples written. Shared by reference count
// between its maker and the model instance it is assigned to. Written by one pose writer at a
// time.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/RefCountedObject.h"

class BoneNameMapping : public RefCountedObject {
public:
    struct Entry {
        float rows[4][3];
    };

    BoneNameMapping(uint8_t modelKind, uint32_t boneCount, const char* const* boneNames);

    uint8_t GetModelKind() const { return m_modelKind; }
    uint32_t GetBoneCount() const { return static_cast<uint32_t>(m_entries.size()); }
    const char* GetBoneName(uint32_t bone) const { return bone < m_names.size() ? m_names[bone].c_str() : nullptr; }
    Entry* GetEntries() { return m_entries.data(); }
    const Entry* GetEntries() const { return m_entries.data(); }
    // Counters of the pose writer.
    uint32_t outputPasses = 0;
    uint32_t samplesWritten = 0;

private:
    uint8_t m_modelKind;
    std::vector<std::string> m_names;
    std::vector<Entry> m_entries;
};

// A mapping for `boneCount` named bones of a model of `modelKind` (one reference for the
// caller), or null without bones or names.
BoneNameMapping* CreateBoneNameMapping(uint8_t modelKind, uint32_t boneCount, const char* const* boneNames);

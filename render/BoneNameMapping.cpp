#include "render/BoneNameMapping.h"

#include <new>

BoneNameMapping::BoneNameMapping(uint8_t modelKind, uint32_t boneCount, const char* const* boneNames)
    : m_modelKind(modelKind), m_entries(boneCount)
{
    for (uint32_t i = 0; i < boneCount; ++i) {
        m_names.emplace_back(boneNames[i] != nullptr ? boneNames[i] : "");
        Entry& entry = m_entries[i];
        for (uint32_t r = 0; r < 4; ++r) {
            for (uint32_t c = 0; c < 3; ++c) {
                entry.rows[r][c] = r == c ? 1.0f : 0.0f;
            }
        }
    }
}

BoneNameMapping* CreateBoneNameMapping(uint8_t modelKind, uint32_t boneCount, const char* const* boneNames)
{
    if (boneCount == 0 || boneNames == nullptr) {
        return nullptr;
    }
    return new (std::nothrow) BoneNameMapping(modelKind, boneCount, boneNames);
}

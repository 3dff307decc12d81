#pragma once
// SkinKey and SkinListener: what the character skin system keys its skin requests by, and the
// interface of the components and systems that load skin resources. Listeners append themselves
// to the skin system and remove themselves; every call comes on the main thread.
#include <cstdint>
#include <tuple>

class ResourceRequestSet;

// Five words compared in order as unsigned numbers: the origin id (of a character resource key
// or of a live entity), the character id, the variant id, the skin model id and sub-id.
struct SkinKey {
    uint32_t originId = 0;
    uint32_t characterId = 0;
    uint32_t variantId = 0;
    uint32_t modelId = 0;
    uint32_t modelSubId = 0;

    bool operator==(const SkinKey&) const = default;
    bool operator<(const SkinKey& other) const
    {
        return std::tie(originId, characterId, variantId, modelId, modelSubId) <
               std::tie(other.originId, other.characterId, other.variantId, other.modelId, other.modelSubId);
    }
};

class SkinListener {
public:
    virtual ~SkinListener() = default;
    // Adds this listener's files of the skin to the request being filled.
    virtual void PrepareSkin(const SkinKey& key, ResourceRequestSet* request) = 0;
    virtual void ReleaseSkin(const SkinKey& key) = 0;
    virtual bool IsSkinLoaded(const SkinKey& key) = 0;
    virtual void AfterSlotChange(uint64_t mapId, uint32_t slot) = 0;
    virtual void BeforeSlotChange(uint64_t mapId, uint32_t slot) = 0;
    virtual bool IsIdle() = 0;
    virtual bool IsSlotChangeDone(uint32_t slot) = 0;
};

#pragma once
// ModelResource: the resource of kind "mdl". So far it holds what the model's read steps record
// for the model's users: the model kind byte, eight parameter bytes, the model flags, one type
// byte per material, the format version, the number of optional-section entries, the base model
// (one reference) and the extension region of its CPU block (a pointer into the block and the
// region's exact size). Derived classes receive the region through OnExtensionData when the
// read steps end and tell through IsExtensionReady when what they made of it has loaded.
// Written by the load steps on the loading thread; read-only once the model has loaded.
#include <cstdint>
#include <string>
#include <vector>

#include "data/resource/Resource.h"
#include "platform/core/Vector3.h"

class ModelResource : public Resource {
public:
    static constexpr uint32_t kFlagSharedInstancing = 0x1000;
    static constexpr uint32_t kParameterBytes = 8;
    // Versions above this one may carry the extended section.
    static constexpr uint8_t kExtendedSectionVersion = 20;

    // What the read steps record of one model file.
    struct Description {
        uint8_t version = 0;
        uint8_t modelKind = 0;
        uint8_t parameters[kParameterBytes] = {};
        uint32_t flags = 0;
        uint32_t optionalSectionEntries = 0;
        std::vector<uint8_t> materialTypes;
    };

    ModelResource() = default;
    ~ModelResource() override;
    // The factory of the resource kind (registered by the renderer).
    static Resource* Create(void* bound, void* userData);

    TORVALE_DECLARE_RUNTIME_TYPE();

    // The extension region, handed over when reading ends; 0 or a failure code.
    virtual Result OnExtensionData(uint8_t* region, uint32_t size);
    // True while nothing made from the extension region is still loading.
    virtual bool IsExtensionReady();
    // Drops what was made from the extension region (the model unloads).
    virtual void ReleaseExtensionData();

    // A locator the model's extension data lists: its id, the bone it hangs on (a text of the
    // loaded model), its rotation and its offset.
    struct Locator {
        int32_t id = 0;
        const char* boneName = nullptr;
        Vector3 rotation;
        Vector3 offset;
    };
    // The locators of the extension data (a plain model lists none).
    virtual uint32_t GetLocatorCount() const { return 0; }
    // False for an index at or past the count.
    virtual bool GetLocator(uint32_t, Locator*) const { return false; }

    void SetDescription(const Description& description) { m_description = description; }
    const Description& GetDescription() const { return m_description; }
    uint8_t GetModelKind() const { return m_description.modelKind; }
    uint8_t GetParameterByte(uint32_t index) const { return index < kParameterBytes ? m_description.parameters[index] : 0; }
    uint32_t GetModelFlags() const { return m_description.flags; }
    uint32_t GetMaterialCount() const { return static_cast<uint32_t>(m_description.materialTypes.size()); }
    uint8_t GetMaterialType(uint32_t index) const
    {
        return index < m_description.materialTypes.size() ? m_description.materialTypes[index] : 0;
    }
    bool HasMaterialType(uint8_t type) const;

    // The base model (a reference is taken; the previous one is released), or null.
    void SetBaseModel(ModelResource* base);
    ModelResource* GetBaseModel() const { return m_baseModel; }
    // The last model of the base-model chain (this model without a base).
    const ModelResource* GetRootModel() const;
    // True when the root model's version is above 20 and its optional section has entries.
    bool HasExtendedSection() const;

    // The extension region of the CPU block, as the read steps located it.
    void SetExtensionRegion(uint8_t* region, uint32_t size)
    {
        m_extension = region;
        m_extensionSize = size;
    }
    uint8_t* GetExtensionRegion() const { return m_extension; }
    uint32_t GetExtensionRegionSize() const { return m_extensionSize; }

    // A loaded resource: load state finished and result loaded.
    static bool IsLoaded(const Resource* resource)
    {
        return resource != nullptr && resource->GetLoadState() == kLoadFinished &&
               resource->GetResultState() == kResultLoaded;
    }

    // What the entity components read of the model (filled by the read steps, or by a test):
    // the header value at offset 6, the per-level values, the mesh node and bone names and the
    // material textures with their load states.
    static constexpr uint32_t kLevelCount = 8;
    // Model flag: per-level values scale by the model's size.
    static constexpr uint32_t kFlagSizedLevels = 0x20;
    struct Texture {
        std::string path;
        bool loaded = false;
    };
    // The 16-bit header value at offset 6 of the root model; 0 for null.
    static uint16_t GetRootValue(const ModelResource* resource);
    // The value of level min(level, level count - 1) of the root model, times
    // int(32 - 28 x clamp(sizeValue / 4000, 0, 1)) when the root has kFlagSizedLevels; 0 without
    // levels.
    float GetLevelValue(uint32_t level, float sizeValue) const;
    // The index of the mesh node of that name in the root's node list (exact match, first
    // wins); -1 when absent.
    int32_t FindNodeIndex(const char* name) const;

    uint16_t headerValue = 0;
    float levelValues[kLevelCount] = {};
    uint32_t levelCount = 0;
    std::vector<std::string> nodeNames;
    std::vector<std::string> boneNames;
    std::vector<Texture> textures;

private:
    Description m_description;
    ModelResource* m_baseModel = nullptr;
    uint8_t* m_extension = nullptr;
    uint32_t m_extensionSize = 0;
};

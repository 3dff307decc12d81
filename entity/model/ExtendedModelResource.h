#pragma once
// ExtendedModelResource: the model resource of the game. Every "mdl" resource is one (the game
// hands the renderer its factory). When the model's read steps end, the model's extension block
// ("MCEX" version 1) is attached: it names the model's collision body and IK collision body
// (".pcb" bytes embedded in the block), its skeleton (".skl", embedded or by path), its
// secondary-motion data (".bnmb"), a dependency by path and an extra resource named by a data
// table 673 row. Those parts are created or shared here and the model counts as loaded only once
// they have loaded too.
//
// A block with a wrong tag or version, or with any offset, size or count outside the block, is
// ignored: the model loads without parts and without an error. The block is read in place (the
// layer rewrite of the physics records writes into it). Attach and release run in the model's
// load steps on the loading thread; readers after the load.
#include <cstdint>
#include <vector>

#include "render/ModelResource.h"

class ExtendedModelResource : public ModelResource {
public:
    enum Part : uint32_t { kCollisionBody, kIkCollisionBody, kSkeleton, kSecondaryMotion, kExtraResource, kPartCount };

    static constexpr uint32_t kVersion = 1;
    static constexpr int32_t kPhysicsSection = 1;
    static constexpr int32_t kBodySection = 2;
    static constexpr int32_t kRecordSection = 9;
    static constexpr int32_t kDependencyKindPath = 1009;
    static constexpr int32_t kSkeletonKindPath = 1007;
    static constexpr uint32_t kRecordSize = 44;

    ExtendedModelResource() = default;
    ~ExtendedModelResource() override;

    TORVALE_DECLARE_RUNTIME_TYPE();

    Result OnExtensionData(uint8_t* region, uint32_t size) override { return AttachExtension(region, size); }
    bool IsExtensionReady() override;
    void ReleaseExtensionData() override { ReleaseExtension(); }

    // Parses the block (null: nothing); loads wait for their parts when the model's load mode is
    // 1 or 3. Always 0.
    Result AttachExtension(uint8_t* block, uint32_t size);
    // Releases the dependencies and, unless the model is reloading, the parts.
    void ReleaseExtension();

    // Null when the block was absent or ignored.
    const uint8_t* GetExtensionBlock() const { return m_block; }
    Resource* GetPart(Part part) const { return part < kPartCount ? m_parts[part] : nullptr; }
    const std::vector<Resource*>& GetDependencies() const { return m_dependencies; }

    // The first type-1 section of this model's own block, or null.
    const uint8_t* GetPhysicsSection() const;
    // That section's record-list header (offset and count pair at +16), or null.
    const uint8_t* GetPhysicsRecordList() const;
    // The int32 at `offset` of the physics section; 0 without one.
    int32_t GetPhysicsValue(uint32_t offset) const;
    // The record count of the root model's first type-9 section (0 without one).
    uint32_t GetRootRecordCount() const;
    // Record `index` of that section; callers pass an index below GetRootRecordCount.
    const uint8_t* GetRootRecord(uint32_t index) const;

    // The records of the root model's first type-9 section are the model's locators: the name
    // at the record's own offset +8, rotation and offset at +12 and +24, the id at +36.
    uint32_t GetLocatorCount() const override { return GetRootRecordCount(); }
    bool GetLocator(uint32_t index, Locator* out) const override;

    // True when every offset, size and count of the block lies within its `size` bytes; the tag
    // and version are not checked here.
    static bool IsBlockInRange(const uint8_t* block, uint64_t size);

private:
    // Sections of `block` of one type in table order.
    static std::vector<uint8_t*> FindSections(uint8_t* block, int32_t type);
    void SetPart(Part part, Resource* resource);
    void SharePart(Part part, const ExtendedModelResource* base);
    // Creates (or reloads in place) the part from embedded bytes at section offsets (offset,
    // size); nothing when the size is not above 0.
    void CreatePart(Part part, const uint8_t* section, uint32_t offsetField, const char* suffix);
    void LoadDependency(const char* path, bool wait);
    // Rewrites the layer numbers of the section's records in place; false, with the block as
    // it was, when the rewrite moved anything of the block out of range or changed a section's
    // type.
    static bool RewriteLayers(uint8_t* block, uint32_t size, uint8_t* section);

    uint8_t* m_block = nullptr;
    uint32_t m_blockSize = 0;
    std::vector<Resource*> m_dependencies;
    Resource* m_parts[kPartCount] = {};
};

// The factory of the "mdl" kind.
Resource* CreateExtendedModelResource(void* bound, void* userData);

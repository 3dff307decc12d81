#include "entity/model/ExtendedModelResource.h"

#include <cstring>
#include <new>
#include <string>

#include "data/path/PathHash.h"
#include "data/resource/ResourceManager.h"
#include "data/tables/DataTableManager.h"
#include "entity/model/DeferredRelease.h"
#include "entity/model/FileBytes.h"

TORVALE_DEFINE_RUNTIME_TYPE(ExtendedModelResource, ModelResource);

namespace extended_model {

using model_bytes::FileSpan;
using model_bytes::I32;

constexpr uint32_t kBlockHeaderSize = 40;
constexpr uint32_t kPhysicsSectionSize = 132;
constexpr uint32_t kBodySectionSize = 56;
constexpr uint32_t kRecordSectionSize = 24;
constexpr uint32_t kExtraResourceTable = 673;
// Embedded parts of a physics section: offset field of each {offset, size} pair.
constexpr uint32_t kPartFields[4] = {100, 108, 116, 124};

const ExtendedModelResource* AsExtended(const Resource* resource)
{
    return IsKindOf(&ExtendedModelResource::s_runtimeType, resource) ? static_cast<const ExtendedModelResource*>(resource)
                                                                      : nullptr;
}

bool PhysicsSectionInRange(const FileSpan& block, int64_t s)
{
    if (!block.Holds(s, kPhysicsSectionSize)) {
        return false;
    }
    const int32_t count = I32(block.data + s + 20);
    if (count > 0) {
        int64_t table = 0;
        if (!block.Follow(s + 16, s + 16, &table) || !block.Holds(table, int64_t{4} * count)) {
            return false;
        }
        for (int32_t i = 0; i < count; ++i) {
            int64_t record = 0;
            int64_t layer = 0;
            if (!block.Follow(table + 4 * i, table, &record) || !block.Follow(record, record, &layer) ||
                !block.Holds(layer, 8)) {
                return false;
            }
        }
    }
    if (I32(block.data + s + 40) == ExtendedModelResource::kDependencyKindPath &&
        !block.HoldsText(s + 40 + I32(block.data + s + 44))) {
        return false;
    }
    if (I32(block.data + s + 68) == ExtendedModelResource::kSkeletonKindPath &&
        !block.HoldsText(s + 68 + I32(block.data + s + 72))) {
        return false;
    }
    for (uint32_t field : kPartFields) {
        const int32_t size = I32(block.data + s + field + 4);
        if (size > 0 && !block.Holds(s + I32(block.data + s + field), size)) {
            return false;
        }
    }
    return true;
}

bool SectionInRange(const FileSpan& block, int64_t s)
{
    if (!block.Holds(s, 4)) {
        return false;
    }
    switch (I32(block.data + s)) {
    case ExtendedModelResource::kPhysicsSection:
        return PhysicsSectionInRange(block, s);
    case ExtendedModelResource::kBodySection: {
        if (!block.Holds(s, kBodySectionSize)) {
            return false;
        }
        const int32_t size = I32(block.data + s + 52);
        return size <= 0 || block.Holds(s + I32(block.data + s + 48), size);
    }
    case ExtendedModelResource::kRecordSection: {
        if (!block.Holds(s, kRecordSectionSize)) {
            return false;
        }
        const int64_t records = s + I32(block.data + s + 16);
        uint32_t count = 0;
        std::memcpy(&count, block.data + s + 20, 4);
        if (!block.Holds(records, int64_t{ExtendedModelResource::kRecordSize} * count)) {
            return false;
        }
        for (uint32_t i = 0; i < count; ++i) {
            const int64_t record = records + int64_t{ExtendedModelResource::kRecordSize} * i;
            if (!block.HoldsText(record + I32(block.data + record + 8))) {
                return false;
            }
        }
        return true;
    }
    default:
        return true;
    }
}

// The part's path: the model's folder, its file name without extension, then the suffix.
std::string PartPath(const char* modelPath, const char* suffix)
{
    const std::string path = modelPath != nullptr ? modelPath : "";
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) {
        name.resize(dot);
    }
    return folder + "/" + name + suffix;
}

int32_t RewriteLayer(int32_t layer)
{
    switch (layer) {
    case 1: return 2;
    case 3: return 64;
    case 6: return 76;
    case 15: return 77;
    case 21: return 73;
    default: return layer;
    }
}


Resource* LoadByPath(const char* path, bool wait)
{
    ResourceManager* manager = ResourceManager::Get();
    return manager != nullptr && path != nullptr && *path != 0 ? manager->Load(path, HashResourcePath(path), wait) : nullptr;
}

}  // namespace extended_model

using namespace extended_model;

ExtendedModelResource::~ExtendedModelResource()
{
    for (Resource* dependency : m_dependencies) {
        ReleaseDeferred(dependency);
    }
    for (Resource*& part : m_parts) {
        ReleaseDeferred(part);
        part = nullptr;
    }
}

bool ExtendedModelResource::IsBlockInRange(const uint8_t* block, uint64_t size)
{
    const FileSpan span{block, size};
    if (block == nullptr || !span.Holds(0, kBlockHeaderSize)) {
        return false;
    }
    const int32_t count = I32(block + 36);
    if (count <= 0) {
        return true;
    }
    const int64_t table = I32(block + 32);
    if (!span.Holds(table, int64_t{4} * count)) {
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        if (!SectionInRange(span, table + I32(block + table + 4 * i))) {
            return false;
        }
    }
    return true;
}

std::vector<uint8_t*> ExtendedModelResource::FindSections(uint8_t* block, int32_t type)
{
    std::vector<uint8_t*> found;
    if (block == nullptr) {
        return found;
    }
    const int32_t count = I32(block + 36);
    uint8_t* table = block + I32(block + 32);
    for (int32_t i = 0; i < count; ++i) {
        uint8_t* section = table + I32(table + 4 * i);
        if (I32(section) == type) {
            found.push_back(section);
        }
    }
    return found;
}

void ExtendedModelResource::SetPart(Part part, Resource* resource)
{
    Resource* previous = m_parts[part];
    m_parts[part] = resource;
    if (previous != nullptr && previous != resource) {
        ReleaseDeferred(previous);
    } else if (previous != nullptr) {
        previous->Release();
    }
}

void ExtendedModelResource::SharePart(Part part, const ExtendedModelResource* base)
{
    Resource* shared = base->m_parts[part];
    if (shared != nullptr) {
        shared->AddRef();
    }
    SetPart(part, shared);
}

void ExtendedModelResource::CreatePart(Part part, const uint8_t* section, uint32_t offsetField, const char* suffix)
{
    const int32_t size = I32(section + offsetField + 4);
    if (size <= 0) {
        return;
    }
    const uint8_t* bytes = section + I32(section + offsetField);
    if ((GetFlags() & kFlagReloading) != 0 && m_parts[part] != nullptr) {
        (void)m_parts[part]->Reload(bytes, static_cast<uint64_t>(size));
        return;
    }
    ResourceManager* manager = ResourceManager::Get();
    if (manager == nullptr) {
        return;
    }
    const std::string path = PartPath(GetPath(), suffix);
    SetPart(part, manager->LoadFromMemory(path.c_str(), bytes, static_cast<uint64_t>(size)));
}

void ExtendedModelResource::LoadDependency(const char* path, bool wait)
{
    if (Resource* resource = LoadByPath(path, wait)) {
        m_dependencies.push_back(resource);
    }
}

Result ExtendedModelResource::AttachExtension(uint8_t* block, uint32_t size)
{
    if (block == nullptr) {
        return 0;
    }
    // A block that is not ours or that points outside itself is left alone, as if absent.
    if (size < kBlockHeaderSize || std::memcmp(block, "MCEX", 4) != 0 || static_cast<uint32_t>(I32(block + 4)) != kVersion ||
        !IsBlockInRange(block, size)) {
        m_block = nullptr;
        m_blockSize = 0;
        return 0;
    }
    m_block = block;
    m_blockSize = size;
    const uint32_t mode = GetLoadMode();
    const bool wait = mode == 1 || mode == 3;
    const ExtendedModelResource* base = AsExtended(GetBaseModel());

    const uint8_t* physicsB = nullptr;
    const uint8_t* bodyT = nullptr;
    if (base != nullptr && base->m_block != nullptr) {
        for (const uint8_t* s : FindSections(base->m_block, kPhysicsSection)) {
            physicsB = s;
        }
        for (const uint8_t* s : FindSections(base->m_block, kBodySection)) {
            bodyT = s;
        }
    }
    uint8_t* own = nullptr;
    const int32_t count = I32(block + 36);
    uint8_t* table = block + I32(block + 32);
    for (int32_t i = 0; i < count; ++i) {
        uint8_t* section = table + I32(table + 4 * i);
        if (I32(section) == kPhysicsSection) {
            if (physicsB == nullptr) {
                physicsB = section;
            }
            own = section;
        } else if (I32(section) == kBodySection) {
            bodyT = section;
        }
    }

    // The layer rewrite writes into the block: a layer field that overlaps another field of the
    // block could move an offset out of it or change a section's type. Such a block is put back
    // as it was and ignored, before anything is made from it.
    if (own != nullptr && I32(physicsB + 104) > 0 && I32(physicsB + 112) > 0 && I32(own + 20) > 0 &&
        !RewriteLayers(block, size, own)) {
        m_block = nullptr;
        m_blockSize = 0;
        return 0;
    }
    if (own != nullptr) {
        if (I32(own + 40) == kDependencyKindPath) {
            LoadDependency(reinterpret_cast<const char*>(own + 40 + I32(own + 44)), wait);
        }
        if (base != nullptr) {
            SharePart(kCollisionBody, base);
            SharePart(kIkCollisionBody, base);
            SharePart(kSkeleton, base);
            SharePart(kExtraResource, base);
        } else {
            bool skeletonByPath = false;
            if (I32(physicsB + 68) == kSkeletonKindPath) {
                SetPart(kSkeleton, nullptr);
                SetPart(kSkeleton, LoadByPath(reinterpret_cast<const char*>(physicsB + 68 + I32(physicsB + 72)), wait));
                skeletonByPath = true;
            }
            CreatePart(kCollisionBody, physicsB, 100, ".pcb");
            CreatePart(kIkCollisionBody, physicsB, 108, "_ik.pcb");
            if (!skeletonByPath) {
                CreatePart(kSkeleton, physicsB, 116, ".skl");
            }
            const int32_t row = I32(physicsB + 60);
            const auto* rowData = row != 0 ? static_cast<const uint8_t*>(GetTableRowData(kExtraResourceTable, static_cast<uint32_t>(row))) : nullptr;
            if (rowData != nullptr) {
                SetPart(kExtraResource, LoadByPath(reinterpret_cast<const char*>(rowData + I32(rowData + 4)), wait));
            }
        }
        const uint8_t* motion = own;
        if (own[77] == 0 && I32(own + 128) <= 0) {
            motion = physicsB;
        }
        if (base != nullptr && motion == physicsB) {
            SharePart(kSecondaryMotion, base);
        } else if (I32(motion + 128) <= 0) {
            SetPart(kSecondaryMotion, nullptr);
        } else {
            if (base != nullptr && base->m_parts[kSecondaryMotion] == m_parts[kSecondaryMotion]) {
                SetPart(kSecondaryMotion, nullptr);
            }
            CreatePart(kSecondaryMotion, motion, 124, ".bnmb");
        }
    }
    if (bodyT != nullptr) {
        if (base != nullptr) {
            SharePart(kCollisionBody, base);
        } else {
            CreatePart(kCollisionBody, bodyT, 48, ".pcb");
        }
    }
    return 0;
}

bool ExtendedModelResource::RewriteLayers(uint8_t* block, uint32_t size, uint8_t* section)
{
    std::vector<int32_t> typesBefore;
    const int32_t count = I32(block + 36);
    const uint8_t* table = block + I32(block + 32);
    for (int32_t i = 0; i < count; ++i) {
        typesBefore.push_back(I32(table + I32(table + 4 * i)));
    }
    // Every layer field is found in the block as validated before any is written: a write may
    // land on a later record's offset.
    std::vector<std::pair<uint8_t*, int32_t>> previous;
    const int32_t records = I32(section + 20);
    uint8_t* recordTable = section + 16 + I32(section + 16);
    for (int32_t i = 0; i < records; ++i) {
        uint8_t* record = recordTable + I32(recordTable + 4 * i);
        uint8_t* layer = record + I32(record) + 4;
        previous.emplace_back(layer, I32(layer));
    }
    for (const auto& entry : previous) {
        const int32_t rewritten = RewriteLayer(I32(entry.first));
        std::memcpy(entry.first, &rewritten, 4);
    }
    bool intact = IsBlockInRange(block, size);
    for (int32_t i = 0; intact && i < count; ++i) {
        intact = I32(table + I32(table + 4 * i)) == typesBefore[static_cast<size_t>(i)];
    }
    if (!intact) {
        for (auto it = previous.rbegin(); it != previous.rend(); ++it) {
            std::memcpy(it->first, &it->second, 4);
        }
    }
    return intact;
}

bool ExtendedModelResource::IsExtensionReady()
{
    for (Resource* dependency : m_dependencies) {
        if (dependency->GetLoadState() != kLoadFinished) {
            return false;
        }
    }
    for (Resource* part : m_parts) {
        if (part != nullptr && part->GetLoadState() != kLoadFinished) {
            return false;
        }
    }
    return true;
}

void ExtendedModelResource::ReleaseExtension()
{
    for (Resource* dependency : m_dependencies) {
        ReleaseDeferred(dependency);
    }
    m_dependencies.clear();
    if ((GetFlags() & kFlagReloading) == 0) {
        for (Resource*& part : m_parts) {
            ReleaseDeferred(part);
            part = nullptr;
        }
    }
    // The block lies in the model's data, which goes with the unload.
    m_block = nullptr;
    m_blockSize = 0;
}

const uint8_t* ExtendedModelResource::GetPhysicsSection() const
{
    const std::vector<uint8_t*> sections = FindSections(m_block, kPhysicsSection);
    return sections.empty() ? nullptr : sections.front();
}

const uint8_t* ExtendedModelResource::GetPhysicsRecordList() const
{
    const uint8_t* section = GetPhysicsSection();
    return section != nullptr ? section + 16 : nullptr;
}

int32_t ExtendedModelResource::GetPhysicsValue(uint32_t offset) const
{
    const uint8_t* section = GetPhysicsSection();
    return section != nullptr && offset + 4 <= kPhysicsSectionSize ? I32(section + offset) : 0;
}

uint32_t ExtendedModelResource::GetRootRecordCount() const
{
    const ExtendedModelResource* root = AsExtended(GetRootModel());
    if (root == nullptr) {
        return 0;
    }
    const std::vector<uint8_t*> sections = FindSections(root->m_block, kRecordSection);
    return sections.empty() ? 0 : static_cast<uint32_t>(I32(sections.front() + 20));
}

const uint8_t* ExtendedModelResource::GetRootRecord(uint32_t index) const
{
    const ExtendedModelResource* root = AsExtended(GetRootModel());
    if (root == nullptr) {
        return nullptr;
    }
    const std::vector<uint8_t*> sections = FindSections(root->m_block, kRecordSection);
    return sections.empty() ? nullptr : sections.front() + I32(sections.front() + 16) + uint64_t{kRecordSize} * index;
}

bool ExtendedModelResource::GetLocator(uint32_t index, Locator* out) const
{
    if (index >= GetRootRecordCount()) {
        return false;
    }
    // The attached block was checked whole: each record's name ends inside it.
    const uint8_t* record = GetRootRecord(index);
    float values[6];
    std::memcpy(values, record + 12, sizeof(values));
    out->id = I32(record + 36);
    out->boneName = reinterpret_cast<const char*>(record + I32(record + 8));
    out->rotation = Vector3{values[0], values[1], values[2]};
    out->offset = Vector3{values[3], values[4], values[5]};
    return true;
}

Resource* CreateExtendedModelResource(void*, void*)
{
    return new (std::nothrow) ExtendedModelResource();
}

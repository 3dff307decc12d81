#include "entity/model/ModelSetResource.h"

#include <cstring>
#include <new>

#include "data/path/PathHash.h"
#include "data/resource/ResourceManager.h"
#include "data/resource/ResourceResults.h"
#include "data/tables/DataTableManager.h"
#include "entity/model/DeferredRelease.h"
#include "entity/model/ExtendedModelResource.h"
#include "entity/model/ModelSetNodeSizes.h"
#include "entity/model/ModelSetRecords.h"
#include "platform/core/Matrix44.h"
#include "platform/memory/AllocatorRef.h"
#include "platform/memory/MemoryManager.h"
#include "platform/memory/HeapAllocator.h"

TORVALE_DEFINE_RUNTIME_TYPE(ModelSetResource, Resource);

namespace model_set_resource {

using namespace model_set;

constexpr uint32_t kLocatorTable = 213;
constexpr int32_t kLocatorLinked = 1011;
constexpr ComponentTypeIndex kNotForCreation[] = {7, 8, 17, 20, 21, 25, 26};

const ExtendedModelResource* LoadedModel(const Resource* resource)
{
    if (!ModelResource::IsLoaded(resource) || !IsKindOf(&ExtendedModelResource::s_runtimeType, resource)) {
        return nullptr;
    }
    return static_cast<const ExtendedModelResource*>(resource);
}

// The node of `id` in the subtree of `node` (depth first), or null.
const uint8_t* FindNode(const uint8_t* node, int32_t id)
{
    if (Id(node) == id) {
        return node;
    }
    for (int32_t i = 0; i < ChildCount(node); ++i) {
        if (const uint8_t* found = FindNode(Child(node, i), id)) {
            return found;
        }
    }
    return nullptr;
}


}  // namespace model_set_resource

using namespace model_set_resource;

ModelSetResource::ModelSetResource(AllocatorRef* allocator) : m_allocator(allocator)
{
    // Bytes handed over from memory are copied and go through the steps: the loader writes into
    // its block.
    SetFlags(kFlagCopyMemory);
}

ModelSetResource::~ModelSetResource()
{
    ReleaseDerived();
}

uint32_t ModelSetResource::GetRootCount() const
{
    return m_data != nullptr ? static_cast<uint32_t>(I32(m_data + 4)) : 0;
}

const uint8_t* ModelSetResource::GetRoot(uint32_t index) const
{
    const uint8_t* table = m_data + I32(m_data);
    return table + I32(table + 4 * index);
}

uint32_t ModelSetResource::GetTimelineCount() const
{
    return m_data != nullptr ? static_cast<uint32_t>(I32(m_data + I32(m_data + 8) + 8)) : 0;
}

const uint8_t* ModelSetResource::GetTimeline(uint32_t index) const
{
    const uint8_t* list = m_data + I32(m_data + 8);
    return list + I32(list + 4) + uint64_t{kTimelineRecordSize} * index;
}

const uint8_t* ModelSetResource::GetOptionsRecord() const
{
    const uint8_t* holder = m_data + I32(m_data + 12);
    return holder + I32(holder);
}

const uint8_t* ModelSetResource::GetSkeletonBindingRecord() const
{
    const int32_t at = m_data != nullptr ? I32(m_data + 16) : 0;
    return at != 0 ? m_data + at : nullptr;
}

const uint8_t* ModelSetResource::FindKeyedRecord(int32_t key) const
{
    if (m_keyedIndex == nullptr) {
        return nullptr;
    }
    const auto found = m_keyedIndex->find(key);
    return found != m_keyedIndex->end() ? found->second : nullptr;
}

uint32_t ModelSetResource::GetAttachNameCount(const uint8_t* node)
{
    switch (Kind(node)) {
    case kKindModel: return static_cast<uint32_t>(I32(node + 88));
    case kKindSkeletonNode: return static_cast<uint32_t>(I32(node + 92));
    default: return 0;
    }
}

// ---- Load steps -------------------------------------------------------------------------------

int32_t ModelSetResource::Update()
{
    switch (GetLoadState()) {
    case kLoadReading: {
        const int32_t read = ReadAll();
        if (Failed(read)) {
            return read == kResultResourceNoMemory && m_data == nullptr ? kStepRetry : read;
        }
        SetLoadState(kLoadParsing);
        return kStepNext;
    }
    case kLoadParsing: {
        const Result parsed = Parse();
        if (Failed(parsed)) {
            return parsed;
        }
        SetLoadState(kLoadWaiting);
        [[fallthrough]];
    }
    case kLoadWaiting:
        if (!DependenciesReady()) {
            return kStepRetry;
        }
        SetLoadState(kLoadDataReady);
        return kStepIdle;
    default:
        return Resource::Update();
    }
}

Result ModelSetResource::OnDataLoaded()
{
    // Bytes handed over from memory skip the steps: the set is parsed here, and its requests
    // block (load mode 3), so every dependency has finished when this returns.
    return m_parsed ? 0 : Parse();
}

bool ModelSetResource::DependenciesReady() const
{
    for (const Resource* dependency : m_dependencies) {
        if (dependency->GetLoadState() != kLoadFinished) {
            return false;
        }
    }
    return m_skeletonFile == nullptr || m_skeletonFile->GetLoadState() == kLoadFinished;
}

Resource* ModelSetResource::Request(const char* path, bool wait)
{
    ResourceManager* manager = ResourceManager::Get();
    if (manager == nullptr || path == nullptr || *path == 0) {
        return nullptr;
    }
    Resource* resource = manager->Load(path, HashResourcePath(path), wait);
    if (resource != nullptr) {
        m_dependencies.push_back(resource);
    }
    return resource;
}

uint32_t ModelSetResource::CountAttachNames(const uint8_t* node) const
{
    // Distinct names, compared byte for byte; a full table stops the count.
    const char* names[kMaxAttachNames];
    uint32_t count = 0;
    auto add = [&](const char* name) {
        if (name[0] == 0 || count >= kMaxAttachNames) {
            return;
        }
        for (uint32_t i = 0; i < count; ++i) {
            if (std::strcmp(names[i], name) == 0) {
                return;
            }
        }
        names[count++] = name;
    };
    for (int32_t i = 0; i < ChildCount(node); ++i) {
        add(ParentAttachName(Child(node, i)));
    }
    const int32_t id = Id(node);
    for (uint32_t t = 0; t < GetTimelineCount(); ++t) {
        const uint8_t* timeline = GetTimeline(t);
        const uint8_t* clips = Block(timeline, 4);
        const uint8_t* items = Block(timeline, 20);
        for (int32_t c = 0; c < I32(timeline + 8); ++c) {
            const uint8_t* clip = clips + uint64_t{kClipRecordSize} * static_cast<uint32_t>(c);
            const int32_t type = I32(clip + 8);
            if (type != 2008 && type != 2009) {
                continue;
            }
            const uint8_t* item = items + I32(items + 4 * I32(clip + 20));
            if (I32(item) == kKind2002 && I32(item + 40) == id) {
                const uint8_t* payload = Block(clip, 28);
                add(Text(payload + I32(payload + 24)));
            }
        }
    }
    return count;
}

void ModelSetResource::ParseNode(uint8_t* node, bool wait)
{
    ++m_nodeCount;
    const int32_t kind = Kind(node);
    switch (kind) {
    case kKindModel:
        WriteSlot(node + 80, Request(RefText(node + 72), wait));
        {
            const int32_t names = static_cast<int32_t>(CountAttachNames(node));
            std::memcpy(node + 88, &names, 4);
        }
        ++m_modelCount;
        break;
    case kKindModelPart:
    case kKind1006:
    case kKindSound:
    case kKind1026:
    case kKind5004:
        WriteSlot(node + 80, Request(RefText(node + 72), wait));
        break;
    case kKindSkeletonNode: {
        WriteSlot(node + 80, Request(RefText(node + 72), wait));
        const int32_t names = static_cast<int32_t>(CountAttachNames(node));
        std::memcpy(node + 92, &names, 4);
        break;
    }
    case kKindEffect: {
        WriteSlot(node + 80, Request(RefText(node + 72), wait));
        const uint8_t* block = Block(node, 88);
        (void)Request(RefText(block + 76), wait);
        ++m_effectCount;
        break;
    }
    case kKind1031:
        WriteSlot(node + 80, Request(RefText(node + 72), wait));
        ++m_kind1031Count;
        break;
    case kKind1033: {
        WriteSlot(node + 80, Request(RefText(node + 72), wait));
        // A slot without a request is cleared: the file's bytes there are no pointer.
        uint8_t* block = node + I32(node + 88);
        const char* second = Text(node + I32(node + 92));
        WriteSlot(block + 28, second[0] != 0 ? Request(second, wait) : nullptr);
        break;
    }
    case kKindAttachedRenderModel: {
        const char* path = Text(node + I32(node + 72));
        WriteSlot(node + I32(node + 132) + 16, path[0] != 0 ? Request(path, wait) : nullptr);
        ++m_renderModelCount;
        break;
    }
    case kKindLocator:
        if (I32(node + 72) == kLocatorLinked) {
            m_buildFlags |= kBuildLocator1011;
        }
        break;
    default:
        break;
    }
    for (int32_t i = 0; i < ChildCount(node); ++i) {
        ParseNode(const_cast<uint8_t*>(Child(node, i)), wait);
    }
}

Result ModelSetResource::Parse()
{
    const Result valid = Validate(m_data, m_dataSize);
    if (Failed(valid)) {
        return valid;
    }
    m_parsed = true;
    m_buildFlags = kBuildStatic | kBuildPlain;
    m_nodeCount = m_modelCount = m_effectCount = m_renderModelCount = m_kind1031Count = 0;
    const uint32_t mode = GetLoadMode();
    const bool wait = mode == 1 || mode == 3;
    for (uint32_t r = 0; r < GetRootCount(); ++r) {
        ParseNode(const_cast<uint8_t*>(GetRoot(r)), wait);
    }
    if (const uint8_t* binding = GetSkeletonBindingRecord()) {
        ResourceManager* manager = ResourceManager::Get();
        const char* path = RefText(binding + 8);
        if (manager != nullptr && path[0] != 0) {
            m_skeletonFile = manager->Load(path, HashResourcePath(path), wait);
        }
    }
    for (uint32_t t = 0; t < GetTimelineCount(); ++t) {
        const uint8_t* timeline = GetTimeline(t);
        const uint8_t* clips = Block(timeline, 4);
        for (int32_t c = 0; c < I32(timeline + 8); ++c) {
            const uint8_t* clip = clips + uint64_t{kClipRecordSize} * static_cast<uint32_t>(c);
            const uint8_t* payload = Block(clip, 28);
            switch (I32(clip + 8)) {
            case 2001:
            case 2011:
            case 2012:
            case 2023: (void)Request(RefText(payload + 16), wait); break;
            case 2005: (void)Request(RefText(payload + 20), wait); break;
            case 2008:
            case 2009:
                (void)Request(RefText(payload + 16), wait);
                (void)Request(RefText(payload + 80), wait);
                break;
            case 2013: (void)Request(RefText(payload + 28), wait); break;
            default: break;
            }
        }
    }
    return 0;
}

Resource* const* ModelSetResource::GetDependents(uint32_t* count)
{
    if (count != nullptr) {
        *count = static_cast<uint32_t>(m_dependencies.size());
    }
    return m_dependencies.empty() ? nullptr : m_dependencies.data();
}

uint64_t ModelSetResource::GetMemorySize()
{
    return GetDataSize() + sizeof(*this);
}

// ---- Derived data -----------------------------------------------------------------------------

Result ModelSetResource::OnStateChanged(int32_t resultState)
{
    return resultState == kResultLoaded ? DeriveData() : 0;
}

void ModelSetResource::DeriveFlagsFromTimelines()
{
    for (uint32_t t = 0; t < GetTimelineCount(); ++t) {
        const uint8_t* timeline = GetTimeline(t);
        const uint8_t* clips = Block(timeline, 4);
        const uint8_t* items = Block(timeline, 20);
        for (int32_t c = 0; c < I32(timeline + 8); ++c) {
            const uint8_t* clip = clips + uint64_t{kClipRecordSize} * static_cast<uint32_t>(c);
            const int32_t type = I32(clip + 8);
            bool found = type == 2001 || type == 2023;
            if (type == 2020) {
                const uint8_t* item = items + I32(items + 4 * I32(clip + 20));
                if (I32(item) == kKind2002) {
                    const int32_t id = I32(item + 40);
                    for (uint32_t r = 0; r < GetRootCount(); ++r) {
                        if (const uint8_t* node = FindNode(GetRoot(r), id)) {
                            const ModelResource* model = LoadedModel(NodeResource(node));
                            found = model != nullptr && model->HasMaterialType(15);
                            break;
                        }
                    }
                }
            }
            if (!found) {
                continue;
            }
            if (type == 2023) {
                m_buildFlags |= kBuildAnimated;
            }
            m_buildFlags = (m_buildFlags & ~kBuildStatic) | kBuildUpdate | kBuildLateUpdate;
            return;
        }
    }
}

void ModelSetResource::AddNodeObjects(const uint8_t* node)
{
    const int32_t kind = Kind(node);
    uint32_t extraBytes = 0;
    if (kind == kKindModel) {
        const ExtendedModelResource* model = LoadedModel(NodeResource(node));
        const bool extended = model != nullptr && model->GetPhysicsValue(36) == 2;
        extraBytes = GetAttachNameCount(node) * kAttachEntrySize + (extended ? kExtendedModelExtra : 0);
    } else if (kind == kKindSkeletonNode) {
        extraBytes = GetAttachNameCount(node) * kAttachEntrySize;
    } else if (kind == kKindMotion && MotionRecord(node) != nullptr) {
        extraBytes = kMotionObjectSize;
    }
    const uint64_t size = NodeObjectSize(kind) + extraBytes;
    const bool lightOnly = kind == kKind1006 || kind == kKind2002 || kind == kKind5004 || kind == kKind5005 ||
                           kind == kKind2004 || kind == kKind2007;
    for (uint32_t combination = 0; combination < 4; ++combination) {
        if (!lightOnly || combination == 0) {
            m_nodeObjectTotals[combination] += size;
        }
    }
    for (int32_t i = 0; i < ChildCount(node); ++i) {
        AddNodeObjects(Child(node, i));
    }
}

void ModelSetResource::AddRequiredTypes(const uint8_t* node)
{
    ComponentMask& mask = m_requiredMask;
    switch (Kind(node)) {
    case kKindModel: {
        mask.Set(kTypeModel);
        if (const ExtendedModelResource* model = LoadedModel(NodeResource(node))) {
            const bool companions = model->GetPart(ExtendedModelResource::kCollisionBody) != nullptr ||
                                    model->GetPart(ExtendedModelResource::kIkCollisionBody) != nullptr;
            if (companions || model->GetPhysicsValue(32) > 0) {
                mask.Set(kTypeAttachedObject);
                if (model->GetPhysicsValue(48) != 0) {
                    mask.Set(kTypeRigidBody);
                    mask.Set(21);
                }
            }
            if (model->GetRootRecordCount() != 0) {
                mask.Set(kTypeLocator);
            }
        }
        break;
    }
    case kKindModelPart: {
        const int32_t subKind = I32(Block(node, 104) + 4);
        if (subKind == 1) {
            mask.Set(48);
            mask.Set(kTypeFade);
            const Resource* resource = NodeResource(node);
            const ModelResource* model = ModelResource::IsLoaded(resource) && IsKindOf(&ModelResource::s_runtimeType, resource)
                                             ? static_cast<const ModelResource*>(resource)
                                             : nullptr;
            if (model != nullptr && model->GetModelKind() == 17 && model->GetParameterByte(6) != 0) {
                mask.Set(kTypeAttachedObject);
            }
        } else if (subKind == 2) {
            mask.Set(52);
        }
        break;
    }
    case kKind1006:
    case kKind2002:
    case kKind5004:
    case kKind5005: mask.Set(kTypeAttachedObject); break;
    case kKindSkeletonNode: mask.Set(5); break;
    case kKindSound: mask.Set(9); break;
    case kKindEffect: mask.Set(kTypeEffect); break;
    case kKind1026:
        mask.Set(30);
        mask.Set(kTypeFade);
        break;
    case kKind1031:
        mask.Set(28);
        mask.Set(kTypeFade);
        break;
    case kKind1033:
        mask.Set(50);
        mask.Set(kTypeEffect);
        mask.Set(kTypeAttachedRenderModel);
        mask.Set(kTypeFade);
        break;
    case kKindAttachedRenderModel: mask.Set(kTypeAttachedRenderModel); break;
    case kKind2004: {
        const int32_t subKind = I32(Block(node, 96) + 4);
        if (subKind == 108) {
            mask.Set(kTypeAccessPrompt);
            mask.Set(kTypeAccessPoint);
        } else if (subKind == 118) {
            mask.Set(20);
        }
        mask.Set(kTypeAttachedObject);
        mask.Set(17);
        break;
    }
    case kKind2007: mask.Set(21); break;
    case kKind2027:
        mask.Set(54);
        mask.Set(kTypeFade);
        break;
    case kKindLocator: {
        mask.Set(kTypeLocator);
        const auto* row = static_cast<const uint8_t*>(GetTableRowData(kLocatorTable, static_cast<uint32_t>(I32(node + 72))));
        if (row != nullptr && row[12] != 0) {
            mask.Set(kTypeEntityLink);
        }
        break;
    }
    default:
        break;
    }
    for (int32_t i = 0; i < ChildCount(node); ++i) {
        AddRequiredTypes(Child(node, i));
    }
}

void ModelSetResource::PlaceNodes(const uint8_t* node, const Matrix44& parent, uint32_t* nextTransform)
{
    float position[3];
    float rotation[3];
    Translation(node, position);
    Rotation(node, rotation);
    Matrix44 local;
    Matrix44::FromTranslationRotationScale(&local, position, rotation, Scale(node));
    Matrix44 matrix;
    Matrix44::MultiplyAffine(&matrix, local, parent);
    if ((m_buildFlags & kBuildPlain) != 0 && ParentAttachName(node)[0] != 0) {
        m_buildFlags &= ~kBuildPlain;
    }
    const uint32_t moving = kBuildAnimated | kBuildUpdate | kBuildLateUpdate;
    switch (Kind(node)) {
    case kKindModel: {
        if (const ExtendedModelResource* model = LoadedModel(NodeResource(node))) {
            const int32_t value36 = model->GetPhysicsValue(36);
            if (value36 != 0) {
                m_buildFlags &= ~kBuildStatic;
                if (value36 == 2) {
                    m_buildFlags |= moving;
                }
            }
            if (model->GetPhysicsValue(48) != 0) {
                m_buildFlags = (m_buildFlags & ~kBuildStatic) | moving;
            }
            const bool rootSpecial = model->GetRootModel()->GetModelKind() == 16;
            if (model->GetPart(ExtendedModelResource::kSecondaryMotion) != nullptr ||
                (model->GetRootRecordCount() != 0 && !rootSpecial)) {
                m_buildFlags &= ~kBuildPlain;
            }
            if (!rootSpecial && !model->HasExtendedSection() &&
                (model->GetModelFlags() & ModelResource::kFlagSharedInstancing) != 0) {
                Resource* resource = NodeResource(node);
                InstancingGroup* group = nullptr;
                for (InstancingGroup& g : m_groups) {
                    if (g.model == resource) {
                        group = &g;
                        break;
                    }
                }
                if (group == nullptr) {
                    m_groups.push_back(InstancingGroup{resource, {}});
                    group = &m_groups.back();
                }
                group->nodes.push_back(node);
            }
        }
        if (m_transforms != nullptr && *nextTransform < m_transformCount) {
            float* transform = m_transforms + 7 * *nextTransform;
            Matrix44::Decompose(transform, matrix);
            WriteSlot(const_cast<uint8_t*>(Block(node, 92)) + 24, transform);
            ++*nextTransform;
        }
        break;
    }
    case kKindModelPart:
        if (I32(Block(node, 104) + 4) != 1) {
            m_buildFlags &= ~kBuildPlain;
        }
        break;
    case kKindPoint:
        if (I32(Block(node, 72) + 4) != 6) {
            m_buildFlags &= ~kBuildPlain;
        }
        break;
    case kKind2004: {
        const int32_t subKind = I32(Block(node, 96) + 4);
        if (subKind != 181 && subKind != 203) {
            m_buildFlags &= ~kBuildPlain;
        }
        break;
    }
    case kKindMotion:
        if (MotionRecord(node) != nullptr) {
            m_buildFlags = (m_buildFlags & ~kBuildStatic) | moving;
        }
        break;
    case kKind1006:
    case kKind1031:
    case kKind2002:
    case kKind5003:
    case kKind5004:
    case kKind5005:
        break;
    default:
        m_buildFlags &= ~kBuildPlain;
        break;
    }
    for (int32_t i = 0; i < ChildCount(node); ++i) {
        PlaceNodes(Child(node, i), matrix, nextTransform);
    }
}

Result ModelSetResource::DeriveData()
{
    if (m_data == nullptr) {
        return 0;
    }
    DeriveFlagsFromTimelines();

    for (uint64_t& total : m_nodeObjectTotals) {
        total = kRootObjectSize;
    }
    m_requiredMask = ComponentMask::Of({kTypeModelSet});
    if (I32(GetOptionsRecord() + 4) != 0) {
        m_requiredMask.Set(43);
    }
    for (uint32_t r = 0; r < GetRootCount(); ++r) {
        AddNodeObjects(GetRoot(r));
        AddRequiredTypes(GetRoot(r));
    }
    for (uint32_t t = 0; t < GetTimelineCount(); ++t) {
        const uint8_t* timeline = GetTimeline(t);
        const uint8_t* clips = Block(timeline, 4);
        for (int32_t c = 0; c < I32(timeline + 8); ++c) {
            const int32_t type = I32(clips + uint64_t{kClipRecordSize} * static_cast<uint32_t>(c) + 8);
            if (type == 2008 || type == 2009) {
                m_requiredMask.Set(kTypeEffect);
            } else if (type == 2011 || type == 2012) {
                m_requiredMask.Set(9);
            }
        }
    }
    m_creationMask = m_requiredMask;
    for (ComponentTypeIndex type : kNotForCreation) {
        m_creationMask.words[(type - 1) / 64] &= ~(uint64_t(1) << ((type - 1) % 64));
    }

    Result result = 0;
    if (m_modelCount > 0) {
        const uint64_t bytes = uint64_t{7} * sizeof(float) * m_modelCount;
        void* block = m_allocator != nullptr ? m_allocator->Allocate(bytes, alignof(float), nullptr)
                                             : ::operator new(static_cast<size_t>(bytes), std::nothrow);
        m_transforms = static_cast<float*>(block);
        if (m_transforms == nullptr) {
            // The model nodes keep null transform slots; the set cannot be built from.
            result = ReportResult("", nullptr, kResultModelSetNoMemory, kLevelError);
        } else {
            m_transformCount = m_modelCount;
        }
    }
    uint32_t next = 0;
    const Matrix44 identity = Matrix44::Identity();
    for (uint32_t r = 0; r < GetRootCount(); ++r) {
        PlaceNodes(GetRoot(r), identity, &next);
    }
    if (GetOptionsRecord()[9] != 0 || GetTimelineCount() > 0 || (m_buildFlags & kBuildStatic) == 0) {
        m_buildFlags &= ~kBuildPlain;
    }

    const int32_t keyedCount = I32(m_data + 24);
    if (keyedCount > 0) {
        m_keyedIndex = new (std::nothrow) std::unordered_map<int32_t, const uint8_t*>();
        if (m_keyedIndex != nullptr) {
            m_keyedIndex->max_load_factor(1.0f);
            m_keyedIndex->reserve(static_cast<size_t>(keyedCount));
            const uint8_t* records = m_data + I32(m_data + 20);
            for (int32_t i = 0; i < keyedCount; ++i) {
                const uint8_t* record = records + uint64_t{kKeyedRecordSize} * static_cast<uint32_t>(i);
                m_keyedIndex->emplace(I32(record), record);
            }
        }
    }
    return result;
}

void ModelSetResource::ReleaseDerived()
{
    delete m_keyedIndex;
    m_keyedIndex = nullptr;
    for (Resource* dependency : m_dependencies) {
        ReleaseDeferred(dependency);
    }
    m_dependencies.clear();
    ReleaseDeferred(m_skeletonFile);
    m_skeletonFile = nullptr;
    m_groups.clear();
    if (m_transforms != nullptr) {
        if (m_allocator != nullptr) {
            m_allocator->Free(m_transforms, uint64_t{7} * sizeof(float) * m_transformCount);
        } else {
            ::operator delete(m_transforms, std::nothrow);
        }
    }
    m_transforms = nullptr;
    m_transformCount = 0;
    m_parsed = false;
}

void ModelSetResource::Unload()
{
    ReleaseDerived();
}

Resource* CreateSsbResource(void*, void*)
{
    MemoryManager* memory = GetMemoryManager();
    HeapAllocator* shared = memory != nullptr ? memory->GetDefaultSharedAllocator() : nullptr;
    return new (std::nothrow) ModelSetResource(shared != nullptr ? shared->GetRef() : nullptr);
}

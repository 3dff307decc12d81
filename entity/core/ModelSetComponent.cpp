#include "entity/core/ModelSetComponent.h"

#include "data/resource/Resource.h"
#include "data/resource/ResourceCache.h"
#include "data/tables/DataRow.h"
#include "data/tables/DataTable.h"
#include "entity/core/ComponentList.h"
#include "entity/core/Entity.h"
#include "entity/core/OriginRows.h"

namespace {

ModelSetBuildFunction g_modelSetBuild = nullptr;

}  // namespace

void ModelSetComponent::SetBuildFunction(ModelSetBuildFunction build) { g_modelSetBuild = build; }

bool ModelSetComponent::Build(Resource* modelSet, const ModelSetBuildOptions& options)
{
    if (g_modelSetBuild == nullptr || modelSet == nullptr || !g_modelSetBuild(*this, modelSet, options)) {
        return false;
    }
    if (m_fade != nullptr) {
        m_fade->SetBoundsProvider(this);
    }
    return true;
}

const char* ModelSetComponent::FindFileName(uint32_t fileId)
{
    const DataTable* files = fileId != 0 ? FindUsableTable(kFileTable) : nullptr;
    const DataRow* row = files != nullptr ? files->FindRow(fileId) : nullptr;
    if (row == nullptr || row->IsEmpty()) {
        return nullptr;
    }
    const char* name = row->GetText(2 * 4, *files);
    return name != nullptr && *name != 0 ? name : nullptr;
}

const char* ModelSetComponent::FindFileNameOf(const OriginRows& rows)
{
    if (const DataRow* own = rows.Get(kRowTable251); own != nullptr && !own->IsEmpty()) {
        const DataTable* files = FindUsableTable(kFileTable);
        const char* name = files != nullptr ? own->GetText(2 * 4, *files) : nullptr;
        return name != nullptr && *name != 0 ? name : nullptr;
    }
    // A definition row naming the file by id in its third column.
    return FindFileName(RowWord(rows.Get(kRowTable38), 3));
}

Resource* ModelSetComponent::FindBuildableFile(const char* name)
{
    Resource* file = name != nullptr && g_resourceCache != nullptr ? g_resourceCache->FindOrLoad(name) : nullptr;
    if (file == nullptr) {
        return nullptr;
    }
    // A file being read again (replaced) is not built from.
    const int32_t loadState = file->GetLoadState();
    if (file->GetResultState() != Resource::kResultLoaded || loadState == Resource::kLoadReading ||
        loadState == Resource::kLoadDataReady) {
        file->Release();
        return nullptr;
    }
    return file;
}

bool ModelSetComponent::BuildFromFileId(uint32_t fileId, bool createInactive)
{
    Resource* file = FindBuildableFile(FindFileName(fileId));
    if (file == nullptr) {
        return false;
    }
    bool built = false;
    {
        ModelSetBuildOptions options;
        options.createInactive = createInactive;
        options.applyInitialVariants = true;
        options.markBindings = true;
        built = Build(file, options);
    }
    file->Release();
    return built;
}

ModelSetComponent::~ModelSetComponent() { ReleaseBuild(); }

bool ModelSetComponent::Initialize(const ComponentBuildContext& context)
{
    m_fade = context.entity != nullptr ? context.entity->Get<FadeComponent>() : nullptr;
    if (m_fade != nullptr) {
        m_fade->AddMoveListener(this);
    }
    return true;
}

void ModelSetComponent::Shutdown(Entity*)
{
    if (m_fade != nullptr) {
        m_fade->RemoveMoveListener(this);
        if (m_fade->GetBoundsProvider() == this) {
            m_fade->SetBoundsProvider(nullptr);
        }
        m_fade = nullptr;
    }
    DestroySpawnedObjects();
    ReleaseBuild();
    m_listeners.clear();
    m_variantListenerCount = 0;
}

void ModelSetComponent::ReleaseBuild()
{
    for (uint32_t i = 0; i < m_groupCount; ++i) {
        StopGroupTimeline(m_groups[i]);
        m_groups[i].Clear(0, 0);
    }
    m_groupCount = 0;
    // The tree's nodes may still look things up through the map while they are destroyed.
    m_tree.reset();
    m_nodes.Clear();
    m_timelineCount = 0;
    for (const uint8_t*& record : m_timelines) {
        record = nullptr;
    }
    skeleton = nullptr;
    if (resource != nullptr) {
        resource->Release();
        resource = nullptr;
    }
    modelSetId = 0;
}

void ModelSetComponent::AdoptTree(std::unique_ptr<ModelSetNodeTree> tree) { m_tree = std::move(tree); }

void ModelSetComponent::SetTimelineRecords(const uint8_t* const* records, uint32_t count)
{
    m_timelineCount = count < kMaxTimelines ? count : kMaxTimelines;
    for (uint32_t i = 0; i < kMaxTimelines; ++i) {
        m_timelines[i] = i < m_timelineCount ? records[i] : nullptr;
    }
}

void ModelSetComponent::MarkActive()
{
    flags &= ~(kFlagIdle | kFlagIdleSeen);
    if (m_activeList != nullptr && GetListIndex() == -1) {
        m_activeList->Append(this);
    }
}

bool ModelSetComponent::AddVariantGroup(int32_t groupIndex, int32_t initial)
{
    if (m_groupCount >= kMaxGroups) {
        return false;
    }
    m_groups[m_groupCount++].Clear(groupIndex, initial);
    return true;
}

ModelSetComponent::VariantGroup* ModelSetComponent::FindGroup(int32_t groupIndex)
{
    for (uint32_t i = 0; i < m_groupCount; ++i) {
        if (m_groups[i].groupIndex == groupIndex) {
            return &m_groups[i];
        }
    }
    return nullptr;
}

bool ModelSetComponent::AddVariantListener(ModelSetVariantListener* listener)
{
    if (listener == nullptr || m_groupCount == 0 || m_variantListenerCount >= kMaxListeners) {
        return false;
    }
    m_variantListeners[m_variantListenerCount++] = listener;
    return true;
}

void ModelSetComponent::RemoveVariantListener(ModelSetVariantListener* listener)
{
    for (uint32_t i = 0; i < m_variantListenerCount; ++i) {
        if (m_variantListeners[i] == listener) {
            for (uint32_t j = i + 1; j < m_variantListenerCount; ++j) {
                m_variantListeners[j - 1] = m_variantListeners[j];
            }
            m_variantListeners[--m_variantListenerCount] = nullptr;
            return;
        }
    }
}

void ModelSetComponent::NotifyVariantChangeStarted(int32_t groupIndex, int32_t oldVariant, int32_t newVariant, float)
{
    // A listener may leave while it hears the notice: the list is copied first.
    ModelSetVariantListener* listeners[kMaxListeners];
    const uint32_t count = m_variantListenerCount;
    for (uint32_t i = 0; i < count; ++i) {
        listeners[i] = m_variantListeners[i];
    }
    for (uint32_t i = 0; i < count; ++i) {
        listeners[i]->OnVariantChangeStarted(modelSetId, groupIndex, oldVariant, newVariant);
    }
}

void ModelSetComponent::NotifyVariantReached(int32_t groupIndex, int32_t variant)
{
    if ((flags & kFlagResumeDeferred) != 0) {
        SetModelNodesSuspended(false);
        flags &= ~kFlagResumeDeferred;
    }
    ModelSetVariantListener* listeners[kMaxListeners];
    const uint32_t count = m_variantListenerCount;
    for (uint32_t i = 0; i < count; ++i) {
        listeners[i] = m_variantListeners[i];
    }
    for (uint32_t i = 0; i < count; ++i) {
        listeners[i]->OnVariantReached(modelSetId, groupIndex, variant);
    }
}

void ModelSetComponent::SetModelNodesSuspended(bool suspended)
{
    if (m_tree != nullptr) {
        m_tree->SetModelNodesSuspended(suspended);
    }
}

bool ModelSetComponent::Suspend(bool stopVariants)
{
    // The depth saturates: a 256th level would wrap to 0 and act as a first level again.
    if (m_suspendDepth == 0xff) {
        return false;
    }
    if (m_suspendDepth++ != 0) {
        return false;
    }
    if (stopVariants) {
        for (uint32_t i = 0; i < m_groupCount; ++i) {
            FinishGroupVariant(m_groups[i], m_groups[i].current);
        }
        if (m_tree != nullptr) {
            m_tree->ResetTimelineNodes();
        }
    }
    if ((flags & kFlagSuspendable) != 0) {
        SetModelNodesSuspended(true);
    }
    flags &= ~kFlagResumeDeferred;
    return true;
}

bool ModelSetComponent::Resume()
{
    if (m_suspendDepth == 0) {
        return false;
    }
    if (--m_suspendDepth != 0) {
        return true;
    }
    if ((flags & kFlagSuspendable) != 0) {
        for (uint32_t i = 0; i < m_groupCount; ++i) {
            if (IsGroupPlaying(m_groups[i])) {
                flags |= kFlagResumeDeferred;
                return true;
            }
        }
        SetModelNodesSuspended(false);
    }
    return true;
}

void ModelSetComponent::CompleteChange()
{
    if (pendingChanges == 0) {
        return;
    }
    --pendingChanges;
    currentIndex = pendingIndex;
    const std::vector<ModelSetListener*> listeners = m_listeners;
    for (ModelSetListener* listener : listeners) {
        listener->OnVariantChanged(currentIndex, GetCurrentValue());
    }
}

bool ModelSetComponent::AddListener(ModelSetListener* listener)
{
    if (m_listeners.size() >= kMaxListeners) {
        return false;
    }
    m_listeners.push_back(listener);
    return true;
}

void ModelSetComponent::RemoveListener(ModelSetListener* listener)
{
    for (size_t i = 0; i < m_listeners.size(); ++i) {
        if (m_listeners[i] == listener) {
            m_listeners.erase(m_listeners.begin() + std::ptrdiff_t(i));
            return;
        }
    }
}

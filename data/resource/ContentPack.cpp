#include "data/resource/ContentPack.h"

#include "data/path/PathHash.h"
#include "data/resource/ResourceManager.h"
#include "data/resource/ResourceMemory.h"
#include "data/resource/ResourceResults.h"
#include "data/storage/PackFormat.h"
#include "data/storage/StoragePack.h"

#include <cstring>
#include <new>
#include <string>

TORVALE_DEFINE_RUNTIME_TYPE(ContentPack, Resource);

ContentPack::ContentPack() : m_pack(std::make_unique<StoragePack>())
{
    SetFlags(kFlagQualityVariants | kFlagRetryNoMemory);
}

ContentPack::~ContentPack()
{
    ReleaseMembers();
}

Resource* ContentPack::Create(void*, void*)
{
    return new (std::nothrow) ContentPack();
}

uint32_t ContentPack::MemberCount()
{
    host::CriticalSectionScope scope(m_section);
    return static_cast<uint32_t>(m_members.size());
}

Resource* const* ContentPack::GetDependents(uint32_t* count)
{
    if (count)
        *count = static_cast<uint32_t>(m_members.size());
    return m_members.data();
}

int32_t ContentPack::Update()
{
    switch (GetLoadState()) {
    case kLoadReading: {
        const int32_t r = ReadAll();
        if (Failed(r))
            return r == kResultResourceNoMemory && !m_data && ResourceMemoryCouldHold(GetDataSize()) ? kStepRetry : r;
        SetLoadState(kStepParse);
        return kStepNext;
    }
    case kStepParse: {
        const Result r = ParseContentPack();
        if (Failed(r))
            return ReportResult(GetName(), nullptr, r, kLevelError);
        SetLoadState(kStepMembers);
        return kStepNext;
    }
    case kStepMembers: {
        host::CriticalSectionScope scope(m_section);
        for (Resource* member : m_members)
            if (member->GetLoadState() != kLoadFinished)
                return kStepRetry;
        for (Resource* member : m_members) {
            const int32_t state = member->GetResultState();
            if (state == kResultFailed || state == kResultCancelled)
                return ReportResult(GetName(), nullptr, kResultContentPackMemberFailed, kLevelError);
        }
        // Every member copied its bytes: the pack's own copy is no longer needed.
        if (m_freeData) {
            m_pack->Detach();
            FreeData();
        }
        SetLoadState(kLoadDataReady);
        return kStepNext;
    }
    default:
        return kStepIdle;
    }
}

Result ContentPack::ParseContentPack()
{
    const uint64_t size = GetDataSize();
    if (!m_data || size < kPackHeaderFixedSize || PackRead32(m_data + kPackOffMagic) != kPackMagic)
        return kResultPackBadHeader;
    if (m_pack->IsAttached())
        return kResultPackBadIndex;
    if (PackRead64(m_data + kPackOffTotalSize) != size)
        return kResultPackBadIndex;
    // Attach checks every entry, name and table against the header size, and every member's
    // bytes against the content pack's own.
    if (Failed(m_pack->Attach(GetName(), m_data, size)))
        return kResultPackBadIndex;
    const uint32_t count = m_pack->EntryCount();
    if (count == 0)
        return 0;

    ResourceManager* manager = ResourceManager::Get();
    if (!manager)
        return kResultResourceNoMemory;
    const std::string prefix = m_pack->Prefix();
    const bool synchronous = GetLoadMode() == 1 || GetLoadMode() == 3;
    host::CriticalSectionScope scope(m_section);
    m_freeData = true;
    for (uint32_t i = 0; i < count; ++i) {
        const PackEntry* entry = m_pack->EntryAt(i);
        const char* name = m_pack->EntryName(entry);
        if (!name)
            continue;
        std::string path = prefix.empty() ? std::string(name) : prefix + "/" + name;
        if (path.size() > ResourceManager::kMaxPathLength)
            path.resize(ResourceManager::kMaxPathLength);
        if (path.empty() || !*name) {
            ReportResult(GetName(), nullptr, kResultResourceEmptyPath, kLevelError);
            continue;
        }
        char normalised[ResourceManager::kMaxPathLength + 1];
        ResourceManager::NormalisePath(path.c_str(), normalised);
        const uint32_t hash = HashResourcePath(normalised);
        bool listed = false;
        for (Resource* member : m_members)
            listed = listed || (member->GetHash() == hash && std::strcmp(member->GetPath(), normalised) == 0);
        if (listed)
            continue;

        Resource* member = nullptr;
        if (entry->flags & kPackEntryListedOnly) {
            member = manager->GetOrCreate(normalised, ResourceManager::FindExtension(name), hash, synchronous, {},
                                          nullptr);
        } else {
            if (entry->fileSize == 0) {
                ReportResult(normalised, nullptr, kResultResourceEmptyFile, kLevelError);
                continue;
            }
            // Members are served from the pack's own bytes: they must be stored whole inside it.
            if (entry->compression != kPackCompressionNone || entry->storageKind != kPackStorageStream ||
                entry->dataOffset > size || entry->fileSize > size - entry->dataOffset)
                return kResultPackBadIndex;
            member = manager->LoadFromMemory(normalised, m_data + entry->dataOffset, entry->fileSize);
            if (member && !member->HasFlags(kFlagCopyMemory))
                m_freeData = false;
        }
        if (!member)
            return GetLastError() ? GetLastError() : kResultResourceNoMemory;
        m_members.push_back(member);
    }
    return 0;
}

void ContentPack::ReleaseMembers()
{
    std::vector<Resource*> members;
    {
        host::CriticalSectionScope scope(m_section);
        members.swap(m_members);
    }
    for (Resource* member : members)
        member->Release();
}

void ContentPack::OnFinalRelease()
{
    ReleaseMembers();
    if (m_pack)
        m_pack->Detach();
    FreeData();
}

void ContentPack::BeforeReload(const void*, uint64_t)
{
    m_pack->Detach();
}

#include "data/resource/PackResource.h"

#include "data/path/PathHash.h"
#include "data/path/ResourcePath.h"
#include "data/resource/ResourceManager.h"
#include "data/resource/ResourceMemory.h"
#include "data/resource/ResourceReadRequest.h"
#include "data/resource/ResourceResults.h"
#include "data/storage/PackFormat.h"
#include "data/storage/StorageFile.h"
#include "data/storage/StoragePack.h"
#include "data/storage/StorageResults.h"
#include "data/storage/StorageSystem.h"
#include "platform/core/StringFormat.h"

#include <cstring>
#include <string>

TORVALE_DEFINE_RUNTIME_TYPE(PackResource, Resource);

PackResource::PackResource(bool mounted, const char* folder) : m_pack(std::make_unique<StoragePack>()), m_mounted(mounted)
{
    SetFlags(kFlagSearchLoose | kFlagResolveFirst);
    if (folder)
        CopyString(m_folder, sizeof(m_folder), folder, kCopyWhatFits);
}

PackResource::~PackResource()
{
    Unload();
}

Resource* PackResource::CreateMounted(void*, void* userData)
{
    return new (std::nothrow) PackResource(true, static_cast<const char*>(userData));
}

Resource* PackResource::CreateCompanion(void*, void* userData)
{
    return new (std::nothrow) PackResource(false, static_cast<const char*>(userData));
}

uint64_t PackResource::GetMemorySize()
{
    uint64_t size = sizeof(*this);
    if (m_header && m_headerAllocated >= 8)
        size += PackRead32(m_header + kPackOffHeaderSize);
    return size;
}

int32_t PackResource::ResolveFile()
{
    const char* folder = m_folder[0] ? m_folder : nullptr;
    Result r = Resolve(folder, nullptr);
    // A pack that is there but cannot be read keeps its own code: the language form is looked
    // for only when the plain name is missing.
    if (Failed(r) && r != kStorageNotFound)
        return r;
    if (Failed(r)) {
        // The plain name may exist only in its language form ("0000.en.pac"); such a pack has
        // no companions of its own.
        const char* infix = LanguageInfix(GetLanguage());
        char localised[kVariantNameSize];
        if (!infix || Failed(InsertBeforeExtension(localised, GetPath(), infix, std::strlen(infix))))
            return r;
        SetFlags(kFlagLocalised);
        SetPath(localised);
        m_mounted = false;
        r = Resolve(folder, nullptr);
        if (Failed(r))
            return r;
    }
    return 0;
}

int32_t PackResource::Update()
{
    switch (GetLoadState()) {
    case kLoadReading: {
        const int32_t resolved = ResolveFile();
        if (Failed(resolved))
            return resolved;
        SetLoadState(kStepReadFixed);
        const Result opened = OpenRequest();
        return Failed(opened) ? opened : kStepNext;
    }
    case kStepReadFixed: {
        if (GetDataSize() < kFixedHeaderSize)
            return ReportResult(GetName(), nullptr, kResultPackBadHeader, kLevelError);
        const uint64_t fileSize = GetDataSize();
        FreeResourceMemory(GetDataAllocator(), m_header);
        m_header = static_cast<uint8_t*>(AllocateResourceMemory(GetDataAllocator(), kFixedHeaderSize, 16));
        if (!m_header)
            return kResultResourceNoMemory;
        m_headerAllocated = kFixedHeaderSize;
        SetBorrowedData(m_header, fileSize);
        SetLoadState(kStepReadHeader);
        return GetRequest()->Read(m_header, kFixedHeaderSize, 0);
    }
    case kStepReadHeader: {
        if (PackRead32(m_header + kPackOffMagic) != kPackMagic)
            return ReportResult(GetName(), nullptr, kResultPackBadHeader, kLevelError);
        const uint64_t fileSize = GetDataSize();
        const uint64_t headerSize = PackRead32(m_header + kPackOffHeaderSize);
        // The header size decides how much is read next: it must cover the fixed header, lie
        // inside the file and be no more than its entries and chunks can need (a sparse file
        // may be far larger than its bytes on disk).
        const uint64_t entryCount = PackRead32(m_header + kPackOffEntryCount);
        const uint64_t chunkCount = PackRead16(m_header + kPackOffChunkCount);
        if (headerSize < kFixedHeaderSize || headerSize > fileSize ||
            headerSize > PackMaxHeaderSize(entryCount, chunkCount))
            return ReportResultFormat(GetName(), nullptr, kResultPackBadHeader, kLevelError,
                                      "header of %llu bytes for %llu entries in a file of %llu bytes",
                                      static_cast<unsigned long long>(headerSize),
                                      static_cast<unsigned long long>(entryCount),
                                      static_cast<unsigned long long>(fileSize));
        FreeResourceMemory(GetDataAllocator(), m_header);
        m_header = static_cast<uint8_t*>(AllocateResourceMemory(GetDataAllocator(), headerSize, 16));
        m_headerAllocated = m_header ? headerSize : 0;
        SetBorrowedData(m_header, fileSize);
        if (!m_header)
            return kResultResourceNoMemory;
        SetLoadState(kStepClose);
        return GetRequest()->Read(m_header, headerSize, 0);
    }
    case kStepClose: {
        SetLoadState(kStepRegister);
        const Result closed = CloseRequest();
        return Failed(closed) ? closed : kStepNext;
    }
    case kStepRegister: {
        // Checked against the file: every member's and chunk's bytes must lie inside it.
        if (Failed(m_pack->Attach(GetName(), m_header, GetDataSize())))
            return ReportResult(GetName(), nullptr, kResultPackBadIndex, kLevelError);
        StorageSystem* storage = StorageSystem::Get();
        if (!storage)
            return kResultResourceNoStorage;
        const Result added = storage->AddPack(m_pack->Prefix(), m_pack.get());
        if (Failed(added))
            return added;
        m_registered = true;
        if (GetLanguageIndex(GetName()) < 14)
            SetFlags(kFlagLocalised);
        if (m_mounted) {
            m_languageCompanion = MountCompanion(LanguageInfix(GetLanguage()));
            m_qualityCompanion = MountCompanion(storage->FullQualityVariants() ? ".h" : ".l");
        }
        SetLoadState(kStepCompanions);
        return kStepNext;
    }
    case kStepCompanions:
        for (Resource* companion : {m_languageCompanion, m_qualityCompanion})
            if (companion && companion->GetLoadState() != kLoadFinished)
                return kStepRetry;
        SetLoadState(kLoadDataReady);
        return kStepNext;
    default:
        return kStepIdle;
    }
}

Resource* PackResource::MountCompanion(const char* infix)
{
    ResourceManager* manager = ResourceManager::Get();
    if (!infix || !manager)
        return nullptr;
    char companionPath[kVariantNameSize];
    if (Failed(InsertBeforeExtension(companionPath, GetPath(), infix, std::strlen(infix))))
        return nullptr;
    // The companion lies beside the pack's own file.
    const ResourcePath companion(companionPath);
    const std::string name = GetName();
    const size_t slash = name.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : name.substr(0, slash);
    std::string candidate = folder.empty() ? std::string() : folder + "/";
    candidate.append(companion.FileName(), companion.FileNameLength());
    candidate += ".";
    candidate += companion.Extension();
    if (!LocateFile(candidate.c_str(), nullptr))
        return nullptr;
    const uint32_t mode = GetLoadMode();
    return manager->Load(companionPath, HashResourcePath(companionPath), mode == 1 || mode == 3,
                         ResourceFactory::Make(&CreateCompanion), m_folder);
}

void PackResource::Unload()
{
    if (m_languageCompanion) {
        m_languageCompanion->Release();
        m_languageCompanion = nullptr;
    }
    if (m_qualityCompanion) {
        m_qualityCompanion->Release();
        m_qualityCompanion = nullptr;
    }
    if (m_registered && StorageSystem::Get())
        StorageSystem::Get()->RemovePack(m_pack.get());
    m_registered = false;
    if (m_pack)
        m_pack->Detach();
    if (m_data == m_header) {
        m_data = nullptr;
        ClearFlags(kFlagDataNotOwned);
    }
    FreeResourceMemory(GetDataAllocator(), m_header);
    m_header = nullptr;
    m_headerAllocated = 0;
}

void PackResource::BeforeReload(const void*, uint64_t)
{
    // A language pack reloads in the current language.
    const uint32_t language = GetLanguageIndex(GetPath());
    if (language >= 14)
        return;
    ResourcePath path(GetPath());
    if (Failed(path.RemoveInfix(LanguageInfix(language))))
        return;
    ResourceManager::ApplyLanguage(this);
    const char* infix = LanguageInfix(GetLanguage());
    if (infix)
        path.InsertInfix(infix);
    SetPath(path.Text());
}

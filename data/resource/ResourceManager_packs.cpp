// Pack mounting: the fixed list of base packs, their ".diff" patch packs and companions.
#include "data/path/PathHash.h"
#include "data/path/ResourcePath.h"
#include "data/resource/PackResource.h"
#include "data/resource/Resource.h"
#include "data/resource/ResourceManager.h"
#include "data/resource/ResourceResults.h"
#include "data/storage/StorageFile.h"
#include "data/storage/StorageSystem.h"
#include "platform/core/Language.h"

#include <mutex>
#include <shared_mutex>
#include <string>

namespace {

constexpr const char* kReducedPacks[] = {"0000.pac", "0001.pac", "0003.pac"};
constexpr const char* kAllPacks[] = {
    "0000.pac", "0001.pac", "0002.pac", "0101.pac", "0102.pac", "0103.pac", "0106.pac", "0107.pac",
    "0108.pac", "0109.pac", "0112.pac", "0113.pac", "0114.pac", "0115.pac", "0116.pac", "0117.pac",
    "0118.pac", "0004.pac", "0201.pac", "0202.pac", "0203.pac", "0204.pac", "0205.pac", "0206.pac",
    "0207.pac", "0208.pac", "0209.pac", "0006.pac", "0007.pac", "0008.pac", "0009.pac", "0010.pac",
    "0011.pac", "0014.pac", "0015.pac", "0016.pac", "0017.pac", "0018.pac", "0019.pac", "0020.pac",
    "0021.pac", "0022.pac", "0023.pac", "0026.pac", "0027.pac", "0028.pac", "0029.pac",
};

} // namespace

bool ResourceManager::Exists(const char* path, uint32_t hash)
{
    ResourceBucketSet::Bucket& bucket = m_table.ForHash(hash);
    std::shared_lock lock(bucket.lock);
    return FindLocked(bucket, hash, path) != nullptr;
}

const char* const* ResourceManager::PackList(bool reducedContent, uint32_t* count)
{
    *count = reducedContent ? 3 : static_cast<uint32_t>(std::size(kAllPacks));
    return reducedContent ? kReducedPacks : kAllPacks;
}

Result ResourceManager::MountPacks(bool reducedContent)
{
    uint32_t count = 0;
    const char* const* packs = PackList(reducedContent, &count);
    for (uint32_t i = 0; i < count; ++i) {
        if (m_stopQuery != nullptr && m_stopQuery())
            return ReportResult("ResourceManager::MountPacks", nullptr, kResultResourceCancelled, kLevelInfo);
        const Result r = MountPack(packs[i]);
        if (Failed(r))
            return r;
    }
    return 0;
}

Result ResourceManager::MountPack(const char* path)
{
    char normalised[kMaxPathLength + 1];
    if (!path || !*path || !NormalisePath(path, normalised))
        return ReportResult("ResourceManager::MountPack", nullptr, kResultResourceBadArgument, kLevelError);
    const uint32_t hash = HashResourcePath(normalised);
    if (Exists(normalised, hash))
        return 0;
    Resource* pack = Load(normalised, hash, true, ResourceFactory::Make(&PackResource::CreateMounted), nullptr);
    if (!pack)
        return ReportResult(normalised, nullptr, kResultPackMountFailed, kLevelError);
    {
        host::CriticalSectionScope scope(m_mountLock);
        m_mounted.push_back(pack);
    }

    // The patch pack: the name with ".diff" before the extension, beside the pack.
    const ResourcePath base(normalised);
    std::string patch;
    if (*base.Folder())
        patch = std::string(base.Folder()) + "/";
    patch.append(base.FileName(), base.FileNameLength());
    patch += ".diff.";
    patch += base.Extension();

    StorageSystem* storage = StorageSystem::Get();
    if (!storage)
        return 0;
    std::string resolved;
    const uint8_t patchFlags = static_cast<uint8_t>(kPathLocalised | kPathQualityVariants | 0);
    if (Failed(storage->ResolvePath(&resolved, patch.c_str(), patchFlags, StorageFolder::ContentRoot, false, true,
                                    nullptr)) ||
        !LocateFile(resolved.c_str(), nullptr))
        return 0;
    Resource* patchPack = Load(patch.c_str(), HashResourcePath(patch.c_str()), true,
                               ResourceFactory::Make(&PackResource::CreateMounted), nullptr);
    if (!patchPack)
        return ReportResult(patch.c_str(), nullptr, kResultPackMountFailed, kLevelError);
    host::CriticalSectionScope scope(m_mountLock);
    m_mounted.push_back(patchPack);
    return 0;
}

uint32_t ResourceManager::MountedPackCount()
{
    host::CriticalSectionScope scope(m_mountLock);
    return static_cast<uint32_t>(m_mounted.size());
}

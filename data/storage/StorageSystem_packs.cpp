// The pack registry of the storage system: registration, removal, lookup by full name and the
// chunk-cache statistics.
#include "data/path/PathHash.h"
#include "data/storage/PackFormat.h"
#include "data/storage/StorageFile.h"
#include "data/storage/StoragePack.h"
#include "data/storage/StorageSystem.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <shared_mutex>

Result StorageSystem::AddPack(const char* prefix, StoragePack* pack)
{
    if (pack == nullptr || !pack->IsAttached()) return ReportResult("StorageSystem::AddPack", nullptr, kStorageBadArgument, kLevelError);
    std::unique_lock<host::ReaderWriterLock> lock(m_packLock);
    const Result r = pack->BuildNameIndex(prefix);
    if (Failed(r)) return r;
    pack->SetRegistrationNumber(m_registered++);
    m_packs.emplace(pack->PrefixHash(), pack);  // after any pack with the same hash
    m_packHashes.push_back(pack->PrefixHash());
    return kResultOk;
}

bool StorageSystem::RemovePack(StoragePack* pack)
{
    std::unique_lock<host::ReaderWriterLock> lock(m_packLock);
    for (auto it = m_packs.begin(); it != m_packs.end(); ++it) {
        if (it->second != pack) continue;
        const uint32_t hash = it->first;
        m_packs.erase(it);
        for (auto h = m_packHashes.begin(); h != m_packHashes.end(); ++h) {
            if (*h == hash) {
                m_packHashes.erase(h);
                break;
            }
        }
        pack->ReleaseNameIndex();
        return true;
    }
    return false;
}

const PackEntry* StorageSystem::FindInPacks(const char* fullName, StoragePack** packOut)
{
    if (fullName == nullptr) return nullptr;
    std::shared_lock<host::ReaderWriterLock> lock(m_packLock);
    const char* relative = StripRoot(fullName);
    const size_t length = std::strlen(relative);
    for (auto at = m_packHashes.begin(); at != m_packHashes.end(); ++at) {
        // A prefix appears once per pack registered with it; its packs are all examined the
        // first time.
        const uint32_t hash = *at;
        if (std::find(m_packHashes.begin(), at, hash) != at) continue;
        auto range = m_packs.equal_range(hash);
        for (auto it = range.second; it != range.first;) {
            --it;  // most recently registered first
            StoragePack* pack = it->second;
            const size_t n = pack->PrefixLength();
            const char* member = relative;
            size_t memberLength = length;
            if (n != 0) {
                // The name must be longer than the prefix and carry the separator after it.
                if (length <= n + 1 || relative[n] != '/') continue;
                if (HashName(relative, n) != pack->PrefixHash()) continue;
                member = relative + n + 1;
                memberLength = length - n - 1;
            }
            if (const PackEntry* entry = pack->FindMember(member, memberLength)) {
                if (packOut) *packOut = pack;
                return entry;
            }
        }
    }
    return nullptr;
}

bool StorageSystem::AttachPackedFile(const char* fullName, StorageFile* file)
{
    StoragePack* pack = nullptr;
    const PackEntry* entry = FindInPacks(fullName, &pack);
    if (entry == nullptr) return false;
    if (file) {
        file->SetPackMember(pack, entry, entry->fileSize, entry->dataOffset);
        if (file->OpenOnLookup()) {
            const Result r = pack->OpenMember(file);
            if (Failed(r)) ReportResult("StorageSystem::AttachPackedFile", nullptr, r, kLevelError);
        }
    }
    return true;
}

void StorageSystem::UpdateStatistics()
{
    if (!m_packedMode) return;
    StorageStatistics s;
    std::shared_lock<host::ReaderWriterLock> lock(m_packLock);
    for (const auto& [hash, pack] : m_packs) {
        if (pack->ChunkCount() == 0) continue;
        s.totalChunkBytes += pack->TotalChunkBytes();
        s.chunkCount += pack->ChunkCount();
        s.cachedChunkBytes += pack->CachedBytes();
        s.cachedChunkCount += pack->CachedChunkCount();
    }
    m_statistics = s;
}

StorageStatistics StorageSystem::GetStatistics() const { return m_statistics; }

uint32_t StorageSystem::RegisteredPackCount()
{
    std::shared_lock<host::ReaderWriterLock> lock(m_packLock);
    return static_cast<uint32_t>(m_packs.size());
}

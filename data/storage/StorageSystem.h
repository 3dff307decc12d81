#pragma once
// StorageSystem: the one object through which the program finds files. It knows the folders
// the program works with (content root, user save and screenshot folders, executable folder,
// application-data folders), turns a logical path into a full file name, searches the mounted
// packs before the disk, tries language and quality variants, and offers the whole-file
// operations of the save layer (read, write safely, delete). A singleton: Create once in
// platform start-up, Start when the packs are about to be mounted, Destroy at shutdown.
//
// Folder texts are written only by Initialize and read freely afterwards. The pack registry is
// guarded by a reader/writer lock: shared for lookups and the storage thread's trim, exclusive
// for registration and removal.
#include "data/storage/StorageResults.h"
#include "host/sync/Event.h"
#include "host/sync/ReaderWriterLock.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace host::gpu {
class Device;
}

class Allocator;
class FileReader;
class ResourcePath;
class StorageFile;
class StoragePack;
class StorageThread;
struct PackEntry;

enum class StorageFolder : uint32_t {
    ContentRoot = 0,
    UserData = 1,
    ExecutableFolder = 2,
    Screenshots = 3,
    DemoUserData = 4,
    RoamingAppData = 5,
    LocalAppData = 6,
    None = 7,  // the path is used as given
};

struct DriveInfo {
    uint32_t seekKind = 0;  // 0 unknown, 1 seek penalty, 2 none
    uint32_t busType = 0;   // 17 NVMe, 0 unknown
    uint64_t freeBytes = 0;
    uint64_t totalBytes = 0;
};

// What the storage layer reads of the start-up options and the platform application.
struct StorageStartOptions {
    bool demo = false;                    // the application's demo flag
    bool hasPlatformApplication = true;
    bool steamDeck = false;               // running on the handheld: low-quality variants
    bool disableDirectStorage = false;    // "/disable_directstorage"
    bool disableDirectDestination = false;
    bool disableDirectDevice = false;
    bool disableFileBuffering = false;                 // "/disable_file_buffering"
    bool disableGpuDecompression = false;              // "/disable_gpu_decompression"
    bool disableGpuDecompressionMetacommand = false;   // "/disable_gpu_decompression_metacommand"
    bool enableBuiltinCpuDecompression = false;        // "/enable_builtin_cpu_decompression"
    int32_t cpuDecompressionThreads = 0;               // "/buildin_cpu_decompression_threads"
    // The GPU layer's device when it exists; the storage queues write GPU destinations into its
    // resources. Without one Start makes a device of its own.
    host::gpu::Device* gpuDevice = nullptr;
    uint64_t steamUserId = 0;             // non-zero when running with Steam
    std::string eosProductUserId;         // non-empty when running with Epic Online Services
    // Folder overrides (tests, tools): empty means ask the host.
    std::string executableFolder;
    std::string workingFolder;
    std::string documentsFolder;
    std::string roamingAppDataFolder;
    std::string localAppDataFolder;
};

// Options that keep every folder of the storage system under `root` (the content in
// `root`/data, user folders beside it), with DirectStorage off: for tools and tests that run
// outside an installation and must not touch the user's own folders.
StorageStartOptions StorageOptionsUnderFolder(const std::string& root);

struct StorageStatistics {
    uint64_t totalChunkBytes = 0;
    uint64_t cachedChunkBytes = 0;
    uint32_t chunkCount = 0;
    uint32_t cachedChunkCount = 0;
};

class StorageSystem {
public:
    // Refuses with 0x96050000 when the object exists; otherwise creates and initialises it
    // (the object is destroyed again when Initialize fails).
    static Result Create(uint32_t layoutKind, bool dataFolderExists, const StorageStartOptions& options);
    static StorageSystem* Get();
    // Stops the thread, releases every pack still registered and clears the global.
    static void Destroy();

    Result Initialize(uint32_t layoutKind, bool packedMode, const StorageStartOptions& options);

    // Folder texts end in '/' (empty when the folder could not be built).
    const std::string& GetFolderPath(StorageFolder folder) const;
    const std::string& WorkingFolder() const { return m_workingFolder; }
    const std::string& Title() const { return m_title; }
    bool PackedMode() const { return m_packedMode; }
    bool FullQualityVariants() const { return m_fullQuality; }
    bool DirectStorageInUse() const { return m_directStorageInUse; }
    const DriveInfo& GetDrive() const { return m_drive; }

    // Resolves `path` (flags: kPathLocalised with the language in the low bits,
    // kPathQualityVariants) under `folder`. 0 when found (or when only the name was asked),
    // 0x96050015 when the file exists nowhere. A given file is prepared for reading: pointed at
    // the pack member, or given the loose file's size.
    Result ResolvePath(std::string* out, const char* path, uint8_t pathFlags, StorageFolder folder, bool nameOnly,
                       bool searchLooseFiles, StorageFile* file);
    Result ResolvePath(std::string* out, const ResourcePath& path, StorageFolder folder, bool nameOnly,
                       bool searchLooseFiles, StorageFile* file);
    bool Exists(const char* path, StorageFolder folder);

    // The whole user file in a buffer from `allocator`, or null (failures reported).
    FileReader* ReadUserFile(const char* path, Allocator* allocator);
    // Replaces a user file so that either the old or the new content is whole under its name
    // at every moment: the data goes to a temporary file that is flushed to disk and then
    // renamed over the old one. A ".old" copy exists while the replacement runs.
    Result WriteKeepingOld(const char* path, const void* data, uint64_t size);
    Result DeleteUserFile(const char* path);

    void AddAlternateRoot();
    // The name after the content root or after an alternate root's replacement; else the name.
    const char* StripRoot(const char* fullName) const;
    Result TryAlternateRoots(const char* name, std::string* out, StorageFile* file);

    // Pack registry.
    Result AddPack(const char* prefix, StoragePack* pack);
    // Removes one registration of the pack (its map entry and one entry of its hash).
    bool RemovePack(StoragePack* pack);
    const PackEntry* FindInPacks(const char* fullName, StoragePack** pack);
    bool AttachPackedFile(const char* fullName, StorageFile* file);
    void UpdateStatistics();
    StorageStatistics GetStatistics() const;
    uint32_t RegisteredPackCount();

    // Storage start, thread and shutdown. Start picks the storage device, makes the
    // DirectStorage manager unless it is switched off (a failure to make it leaves the game on
    // plain reads), sets the CPU-copy flag and, in packed mode, starts the thread.
    Result Start(const StorageStartOptions& options);
    host::gpu::Device* StorageDevice() const { return m_device; }
    // Signals the storage thread (the platform tick decides when, by its file-cache rule).
    void Wake();
    // One trim pass over every mounted pack, as the thread runs it on each wake-up.
    void TrimAllPacks();
    void StopThread();
    void ReleaseAll();
    bool HasThread() const;

    // The available memory the trim pass reads; tests may install their own answer.
    static void SetAvailableMemoryQuery(uint64_t (*query)());

    ~StorageSystem();

private:
    friend class StorageThread;
    StorageSystem();
    void ThreadMain();
    std::string BuildUserGameFolder(const std::string& documents, const char* title, bool create) const;

    struct AlternateRoot {
        bool enabled = true;
        std::string find;
        std::string replace;
    };

    std::unique_ptr<StorageThread> m_thread;
    host::gpu::Device* m_device = nullptr;  // the storage device, one reference
    std::string m_title;
    std::string m_executableFolder;
    std::string m_workingFolder;
    std::string m_contentBase;
    std::string m_contentRoot;
    std::string m_userFolder;
    std::string m_screenshotsFolder;
    std::string m_demoUserFolder;
    std::string m_roamingFolder;
    std::string m_localFolder;
    std::vector<AlternateRoot> m_alternateRoots;

    host::ReaderWriterLock m_packLock;
    std::multimap<uint32_t, StoragePack*> m_packs;  // by prefix hash, in registration order
    std::vector<uint32_t> m_packHashes;             // one entry per registered pack
    uint32_t m_registered = 0;

    host::Event m_wake{false, false};
    StorageStatistics m_statistics;
    bool m_packedMode = false;
    bool m_fullQuality = true;
    bool m_directStorageInUse = true;
    DriveInfo m_drive;
};

// CPU-copy flag: data for GPU resources is read into memory and copied by the CPU.
bool GetCpuCopyFlag();

// File helpers on UTF-8 paths.
bool FileExists(const char* path);
uint64_t GetFileSizeByPath(const char* path);
Result GetFileWriteTime(int64_t* seconds, const char* path);
Result DeleteFileByPath(const char* path);
Result MoveFileReplacing(const char* from, const char* to);
Result CreateDirectoryByPath(const char* path);
Result CreateDirectories(const char* path);
Result GetDriveInfo(const char* path, DriveInfo* out);

#include "data/storage/StorageSystem.h"

#include "data/storage/DirectStorageManager.h"

#include "data/path/FileHelpers.h"
#include "data/path/PathMemory.h"
#include "data/path/ResourcePath.h"
#include "data/storage/FileReader.h"
#include "data/storage/StorageFile.h"
#include "data/storage/StoragePack.h"
#include "data/storage/StorageReport.h"
#include "host/file/File.h"
#include "host/file/FileError.h"
#include "host/file/FileSystem.h"
#include "host/file/UserFolders.h"
#include "host/process/Process.h"
#include "platform/core/StderrResultLogHost.h"

#include <cstring>
#include <new>

namespace {
Result CreateDirectoriesReporting(const char* path, bool report);
}  // namespace

namespace {

StorageSystem* g_storage = nullptr;
Allocator* g_storageAllocator = nullptr;
const std::string kEmpty;

// Absolute folders keep their case: the host file system is case-sensitive. Only separators
// are normalised and a trailing '/' ensured.
std::string FolderText(std::string text)
{
    for (char& c : text)
        if (c == '\\') c = '/';
    if (!text.empty() && text.back() != '/') text.push_back('/');
    return text;
}

}  // namespace



StorageSystem* StorageSystem::Get() { return g_storage; }

Result StorageSystem::Create(uint32_t layoutKind, bool dataFolderExists, const StorageStartOptions& options)
{
    if (g_storage) return Report("StorageSystem::Create", kStorageExists);
    Allocator* allocator = GetPathAllocator();
    void* storage = AllocatePathMemory(sizeof(StorageSystem), allocator, 64);
    if (storage == nullptr) return Report("StorageSystem::Create", kStorageOutOfMemory);
    g_storageAllocator = allocator;
    auto* system = new (storage) StorageSystem();
    g_storage = system;
    const Result result = system->Initialize(layoutKind, dataFolderExists, options);
    if (Failed(result)) Destroy();
    return result;
}

void StorageSystem::Destroy()
{
    StorageSystem* system = g_storage;
    if (system == nullptr) return;
    DestroyDirectStorageManager();
    system->StopThread();
    system->ReleaseAll();
    g_storage = nullptr;
    system->~StorageSystem();
    FreePathMemory(system, sizeof(StorageSystem), g_storageAllocator);
}

std::string StorageSystem::BuildUserGameFolder(const std::string& documents, const char* title, bool create) const
{
    if (documents.empty()) return {};
    const std::string folder = documents + "/My Games/" + title;
    if (create && Failed(CreateDirectories(folder.c_str()))) return {};
    return folder + "/";
}

Result StorageSystem::Initialize(uint32_t layoutKind, bool packedMode, const StorageStartOptions& options)
{
    m_title = options.demo ? "TORVALE DEMO" : "TORVALE";
    if (m_directStorageInUse && options.disableDirectStorage) m_directStorageInUse = false;
    m_packedMode = packedMode;

    char buffer[4096];
    if (!options.executableFolder.empty()) m_executableFolder = FolderText(options.executableFolder);
    else if (host::GetExecutableFolder(buffer, sizeof buffer)) m_executableFolder = FolderText(buffer);
    if (!options.workingFolder.empty()) m_workingFolder = FolderText(options.workingFolder);
    else if (host::GetWorkingFolder(buffer, sizeof buffer)) m_workingFolder = FolderText(buffer);
    m_contentBase = m_workingFolder;

    const std::string documents = options.documentsFolder.empty() ? host::GetUserFolder(host::UserFolder::Documents)
                                                                  : options.documentsFolder;
    m_userFolder = BuildUserGameFolder(documents, m_title.c_str(), true);
    // Saves live in the user folder: without it the start-up ends here.
    if (m_userFolder.empty())
        return ReportResultFormat("StorageSystem::Initialize", nullptr, kStorageFolderNotCreated, kLevelError,
                                  "%s/My Games/%s", documents.c_str(), m_title.c_str());
    m_screenshotsFolder = m_userFolder + "Screenshots/";
    if (const Result r = CreateDirectories(m_screenshotsFolder.c_str()); Failed(r)) return r;
    m_demoUserFolder = BuildUserGameFolder(documents, "TORVALE DEMO", false);

    if (options.steamUserId != 0) {
        const std::string part = "Steam/" + std::to_string(options.steamUserId) + "/";
        m_userFolder += part;
        if (const Result r = CreateDirectories(m_userFolder.c_str()); Failed(r)) return r;
        m_demoUserFolder += part;
    }
    if (!options.eosProductUserId.empty()) {
        const std::string part = "EOS/" + options.eosProductUserId + "/";
        m_userFolder += part;
        if (const Result r = CreateDirectories(m_userFolder.c_str()); Failed(r)) return r;
        m_demoUserFolder += part;
    }

    // The application-data folders fail soft: an empty text, and the start-up goes on. So the
    // failure is said on stderr but not recorded: recorded, it would end a normal quit with
    // a failing status.
    auto appData = [&](const std::string& given, host::UserFolder kind) {
        const std::string base = given.empty() ? host::GetUserFolder(kind) : given;
        if (base.empty()) return std::string();
        const std::string folder = base + "/Vantorg/" + m_title;
        const Result created = CreateDirectoriesReporting(folder.c_str(), false);
        if (Failed(created)) {
            PrintResultLine(nullptr, kLevelWarning, created, "an application-data folder could not be created",
                            "StorageSystem::Initialize", folder.c_str());
            return std::string();
        }
        return folder + "/";
    };
    m_roamingFolder = appData(options.roamingAppDataFolder, host::UserFolder::RoamingAppData);
    m_localFolder = appData(options.localAppDataFolder, host::UserFolder::LocalAppData);

    if (packedMode) {
        m_contentRoot = m_contentBase + "data/";
    } else if (layoutKind == 1 || layoutKind > 3) {
        m_contentRoot = m_contentBase;
    } else {
        m_contentRoot = m_contentBase + "resources/release/master/";
        AddAlternateRoot();
    }

    if (options.steamDeck) {
        m_drive.seekKind = 2;
        m_drive.busType = 17;
    } else if (Failed(GetDriveInfo(m_contentRoot.c_str(), &m_drive))) {
        m_drive.seekKind = 0;
        m_drive.busType = 0;
    }
    m_fullQuality = !options.hasPlatformApplication || !options.steamDeck;
    return kResultOk;
}

const std::string& StorageSystem::GetFolderPath(StorageFolder folder) const
{
    switch (folder) {
    case StorageFolder::ContentRoot: return m_contentRoot;
    case StorageFolder::UserData: return m_userFolder;
    case StorageFolder::ExecutableFolder: return m_executableFolder;
    case StorageFolder::Screenshots: return m_screenshotsFolder;
    case StorageFolder::DemoUserData: return m_demoUserFolder;
    case StorageFolder::RoamingAppData: return m_roamingFolder;
    case StorageFolder::LocalAppData: return m_localFolder;
    default: return kEmpty;
    }
}

void StorageSystem::AddAlternateRoot()
{
    AlternateRoot root;
    root.find = m_contentRoot;
    root.replace = m_contentBase + "resources_win/release/master" + "/";
    m_alternateRoots.push_back(root);
}

const char* StorageSystem::StripRoot(const char* fullName) const
{
    if (fullName == nullptr) return "";
    if (!m_contentRoot.empty()) {
        if (const char* at = std::strstr(fullName, m_contentRoot.c_str())) return at + m_contentRoot.size();
    }
    for (const AlternateRoot& root : m_alternateRoots) {
        if (root.replace.empty()) continue;
        if (const char* at = std::strstr(fullName, root.replace.c_str())) return at + root.replace.size();
    }
    return fullName;
}

Result StorageSystem::TryAlternateRoots(const char* name, std::string* out, StorageFile* file)
{
    for (const AlternateRoot& root : m_alternateRoots) {
        if (!root.enabled || root.find.empty()) continue;
        const char* at = std::strstr(name, root.find.c_str());
        if (at == nullptr) continue;
        *out = root.replace + (at + root.find.size());
        if (LocateFile(out->c_str(), file)) return kResultOk;
    }
    *out = name;
    return LocateFile(out->c_str(), file) ? kResultOk : kStorageNotFound;
}

Result StorageSystem::ResolvePath(std::string* out, const ResourcePath& path, StorageFolder folder, bool nameOnly,
                                  bool searchLooseFiles, StorageFile* file)
{
    return ResolvePath(out, path.Text(), path.Flags(), folder, nameOnly, searchLooseFiles, file);
}

Result StorageSystem::ResolvePath(std::string* out, const char* path, uint8_t pathFlags, StorageFolder folder,
                                  bool nameOnly, bool searchLooseFiles, StorageFile* file)
{
    if (out == nullptr || path == nullptr) return Report("StorageSystem::ResolvePath", kStorageBadArgument);
    *out = GetFolderPath(folder) + path;
    if (nameOnly) return kResultOk;

    if (!m_packedMode || searchLooseFiles) {
        if (AttachPackedFile(out->c_str(), file)) return kResultOk;
        const uint32_t language = pathFlags & kPathLanguageMask;
        char variant[kVariantNameSize];
        std::string found;
        if ((pathFlags & kPathLocalised) && language < 14 &&
            Succeeded(InsertBeforeExtension(variant, out->c_str(), LanguageInfix(language), 3)) &&
            TryAlternateRoots(variant, &found, file) == kResultOk) {
            *out = found;
            return kResultOk;
        }
        if ((pathFlags & kPathQualityVariants) &&
            Succeeded(InsertQualityInfixText(variant, out->c_str(), m_fullQuality ? 0 : 1)) &&
            TryAlternateRoots(variant, &found, file) == kResultOk) {
            *out = found;
            return kResultOk;
        }
        const std::string name = *out;
        return TryAlternateRoots(name.c_str(), out, file) == kResultOk ? kResultOk : kStorageNotFound;
    }

    if (AttachPackedFile(out->c_str(), file)) return kResultOk;
    if (!LocateFile(out->c_str(), file)) return kStorageNotFound;
    if (file && !file->OpenOnLookup()) {
        // Leave with the size known and no handle held.
        Result r = file->OpenWin32(out->c_str(), StorageOpenMode::Read);
        if (Succeeded(r)) r = file->QuerySize();
        const Result closed = file->Close();
        if (Succeeded(r)) r = closed;
        if (Failed(r)) return Report("StorageSystem::ResolvePath", r);
    }
    return kResultOk;
}

bool StorageSystem::Exists(const char* path, StorageFolder folder)
{
    std::string out;
    return ResolvePath(&out, path, 0, folder, false, false, nullptr) == kResultOk;
}

FileReader* StorageSystem::ReadUserFile(const char* path, Allocator* allocator)
{
    std::string full;
    Result r = ResolvePath(&full, path, 0, StorageFolder::UserData, false, true, nullptr);
    if (Failed(r)) {
        Report("StorageSystem::ReadUserFile", r);
        return nullptr;
    }
    FileReader* reader = nullptr;
    r = CreateFileReader(&reader);
    if (Failed(r)) return nullptr;
    r = reader->Open(full.c_str(), StorageOpenMode::Read);
    uint64_t size = 0;
    if (Succeeded(r)) {
        size = reader->GetSize(full.c_str());
        if (!reader->IsOpen()) r = kStorageNotOpen;
        else if (size == 0) r = kStorageEmptyFile;
        else if (allocator == nullptr) r = kStorageBadArgument;
    }
    if (Succeeded(r)) r = reader->ReadWhole(size, allocator);
    if (Failed(r)) {
        Report("StorageSystem::ReadUserFile", r);
        DestroyFileReader(reader);
        return nullptr;
    }
    reader->CloseFile();
    return reader;
}

Result StorageSystem::WriteKeepingOld(const char* path, const void* data, uint64_t size)
{
    std::string full;
    Result r = ResolvePath(&full, path, 0, StorageFolder::UserData, true, false, nullptr);
    if (Failed(r)) return Report("StorageSystem::WriteKeepingOld", r);
    const std::string temporary = full + ".tmp";
    const std::string old = full + ".old";

    // 1. The new content goes whole to a temporary file and reaches the disk.
    host::FileHandle out = OpenFileUtf8(temporary.c_str(), host::kAccessWrite, host::FileCreation::CreateAlways,
                                        host::kFileWriteThrough);
    if (out == host::kInvalidFile) return Report("StorageSystem::WriteKeepingOld", SystemErrorResult(host::GetLastFileError()));
    if (data == nullptr && size != 0) r = kStorageBadArgument;
    else if (!host::WriteFileAt(out, data, size, 0, nullptr) || !host::FlushFile(out))
        r = SystemErrorResult(host::GetLastFileError());
    host::CloseFile(out);
    if (Failed(r)) {
        if (Failed(DeleteFileByPath(temporary.c_str()))) Report("StorageSystem::WriteKeepingOld", kStorageBadArgument);
        return Report("StorageSystem::WriteKeepingOld", r);
    }

    // 2. The previous content stays under its own name and gets a ".old" copy.
    const bool existed = FileExists(full.c_str());
    if (existed) {
        DeleteFileByPath(old.c_str());
        if (!host::CopyPath(full.c_str(), old.c_str(), false)) {
            r = SystemErrorResult(host::GetLastFileError());
            DeleteFileByPath(temporary.c_str());
            return Report("StorageSystem::WriteKeepingOld", r);
        }
    }

    // 3. One rename replaces the old content with the new; either is whole at every moment.
    if (!host::MovePath(temporary.c_str(), full.c_str(), true)) {
        r = SystemErrorResult(host::GetLastFileError());
        DeleteFileByPath(temporary.c_str());
        if (existed) DeleteFileByPath(old.c_str());
        return Report("StorageSystem::WriteKeepingOld", r);
    }
    if (existed) {
        if (const Result d = DeleteFileByPath(old.c_str()); Failed(d)) Report("StorageSystem::WriteKeepingOld", d);
    }
    return kResultOk;
}

Result StorageSystem::DeleteUserFile(const char* path)
{
    std::string full;
    const Result r = ResolvePath(&full, path, 0, StorageFolder::UserData, false, true, nullptr);
    if (Failed(r)) return r;
    return DeleteFileByPath(full.c_str());
}



bool FileExists(const char* path)
{
    const uint32_t attributes = host::GetPathAttributes(path);
    return attributes != host::kInvalidAttributes && !(attributes & host::kAttributeDirectory);
}

uint64_t GetFileSizeByPath(const char* path)
{
    host::FileHandle f = OpenFileUtf8(path, host::kAccessRead, host::FileCreation::OpenExisting, host::kFileSequential);
    if (f == host::kInvalidFile) {
        ReportResult("GetFileSizeByPath", nullptr, SystemErrorResult(host::GetLastFileError()), kLevelError);
        return 0;
    }
    uint64_t size = 0;
    if (!host::GetFileSizeOf(f, &size)) {
        ReportResult("GetFileSizeByPath", nullptr, SystemErrorResult(host::GetLastFileError()), kLevelError);
        size = 0;
    }
    host::CloseFile(f);
    return size;
}

Result GetFileWriteTime(int64_t* seconds, const char* path)
{
    if (seconds == nullptr || path == nullptr) return kStorageBadArgument;
    host::FileHandle f = OpenFileUtf8(path, host::kAccessRead, host::FileCreation::OpenExisting, host::kFileSequential);
    if (f == host::kInvalidFile) {
        const uint32_t error = host::GetLastFileError();
        if (error == host::kErrorFileNotFound || error == host::kErrorPathNotFound) return kStorageFileNotFound;
        return SystemErrorResult(error);
    }
    Result r = kResultOk;
    if (!host::GetFileWriteTimeOf(f, seconds)) r = SystemErrorResult(host::GetLastFileError());
    host::CloseFile(f);
    return r;
}

Result DeleteFileByPath(const char* path)
{
    if (path == nullptr) return kStorageBadArgument;
    if (host::GetPathAttributes(path) == host::kInvalidAttributes) return kResultOk;  // nothing to delete
    host::SetPathAttributes(path, host::kAttributeNormal);
    if (!host::DeletePath(path)) return SystemErrorResult(host::GetLastFileError());
    return kResultOk;
}

Result MoveFileReplacing(const char* from, const char* to)
{
    if (from == nullptr || to == nullptr) return kStorageBadArgument;
    if (host::GetPathAttributes(from) == host::kInvalidAttributes) return kStorageFileNotFound;
    // rename replaces the target in one step: it is never missing in between.
    if (!host::MovePath(from, to, true)) return SystemErrorResult(host::GetLastFileError());
    return kResultOk;
}

Result CreateDirectoryByPath(const char* path)
{
    return path && host::CreateFolder(path) ? kResultOk : kStorageFolderNotCreated;
}

namespace {

// CreateDirectories with its reports made or not: a folder the caller may do without
// (the application-data folders) must not leave a failure in the log.
Result CreateDirectoriesReporting(const char* path, bool report)
{
    if (path == nullptr) return kStorageBadArgument;
    const uint32_t attributes = host::GetPathAttributes(path);
    if (attributes != host::kInvalidAttributes && (attributes & host::kAttributeDirectory)) return kResultOk;
    if (host::CreateFolder(path)) return kResultOk;
    std::string text(path);
    if (!text.empty() && text.back() == '/') text.pop_back();
    const size_t slash = text.find_last_of('/');
    if (slash == std::string::npos) return kResultOk;
    if (slash > 0) {
        const Result r = CreateDirectoriesReporting(text.substr(0, slash).c_str(), report);
        if (Failed(r)) return report ? Report("CreateDirectories", r) : r;
    }
    if (!host::CreateFolder(text.c_str()) && host::GetLastFileError() != host::kErrorAlreadyExists)
        return report ? ReportResultFormat("CreateDirectories", nullptr, kStorageFolderNotCreated, kLevelError, "%s",
                                           text.c_str())
                      : kStorageFolderNotCreated;
    return kResultOk;
}

}  // namespace

Result CreateDirectories(const char* path)
{
    return CreateDirectoriesReporting(path, true);
}

Result GetDriveInfo(const char* path, DriveInfo* out)
{
    if (out == nullptr) return kStorageBadArgument;
    *out = DriveInfo{};
    char executable[4096];
    if (path == nullptr || path[0] == '\0') {
        if (!host::GetExecutableFolder(executable, sizeof executable)) return SystemErrorResult(host::kErrorPathNotFound);
        path = executable;
    }
    Result result = kResultOk;
    host::FreeSpace space;
    if (host::GetFreeSpace(path, &space)) {
        out->freeBytes = space.availableToCaller;
        out->totalBytes = space.total;
    } else {
        result = SystemErrorResult(host::GetLastFileError());
    }
    host::DriveKind kind;
    if (!host::GetDriveKind(path, &kind)) return SystemErrorResult(host::GetLastFileError());
    if (kind.seekPenalty >= 0) out->seekKind = kind.seekPenalty ? 1 : 2;
    out->busType = kind.nvme ? 17 : 0;
    return result;
}

StorageStartOptions StorageOptionsUnderFolder(const std::string& root)
{
    StorageStartOptions options;
    options.workingFolder = root;
    options.executableFolder = root;
    options.documentsFolder = root + "/docs";
    options.roamingAppDataFolder = root + "/roaming";
    options.localAppDataFolder = root + "/local";
    options.disableDirectStorage = true;
    return options;
}

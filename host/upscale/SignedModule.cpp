#include "host/upscale/SignedModule.h"

#include "host/process/Process.h"
#include "host/upscale/ModuleTables.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace host::upscale {

namespace {

constexpr char kMagic[4] = {'T', 'V', 'S', 'G'};
constexpr size_t kRecordBytes = 16;  // magic, vendor id, check

uint64_t CheckValue(const uint8_t* bytes, size_t size, uint32_t vendorId)
{
    uint64_t hash = 0xCBF29CE484222325ull ^ vendorId;
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 0x100000001B3ull;
    return hash;
}

std::mutex g_folderLock;
std::string g_folder;

std::string_view BaseName(std::string_view path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

class TableModule final : public Module {
public:
    explicit TableModule(const ModuleTable& table) : m_table(table) {}
    void* Symbol(std::string_view name) const override
    {
        for (size_t i = 0; i < m_table.count; ++i)
            if (name == m_table.entries[i].name)
                return m_table.entries[i].function;
        return nullptr;
    }

private:
    ModuleTable m_table;
};

bool ReadFile(const std::string& path, std::vector<uint8_t>* bytes)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    uint8_t buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) != 0)
        bytes->insert(bytes->end(), buffer, buffer + got);
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

}  // namespace

bool CheckSignatureRecord(const uint8_t* bytes, size_t size, uint32_t vendorId)
{
    if (bytes == nullptr || size < kRecordBytes)
        return false;
    const uint8_t* record = bytes + size - kRecordBytes;
    uint32_t signer = 0;
    uint64_t check = 0;
    std::memcpy(&signer, record + 4, sizeof(signer));
    std::memcpy(&check, record + 8, sizeof(check));
    return std::memcmp(record, kMagic, sizeof(kMagic)) == 0 && signer == vendorId &&
           check == CheckValue(bytes, size - kRecordBytes, vendorId);
}

bool VerifyModuleSignature(const std::string& path, uint32_t vendorId)
{
    std::vector<uint8_t> bytes;
    return ReadFile(path, &bytes) && CheckSignatureRecord(bytes.data(), bytes.size(), vendorId);
}

std::vector<uint8_t> SignedModuleBytes(std::string_view name, uint32_t vendorId)
{
    std::vector<uint8_t> bytes(name.begin(), name.end());
    const uint64_t check = CheckValue(bytes.data(), bytes.size(), vendorId);
    bytes.insert(bytes.end(), kMagic, kMagic + sizeof(kMagic));
    bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&vendorId),
                 reinterpret_cast<const uint8_t*>(&vendorId) + sizeof(vendorId));
    bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&check),
                 reinterpret_cast<const uint8_t*>(&check) + sizeof(check));
    return bytes;
}

bool WriteSignedModule(const std::string& path, uint32_t vendorId)
{
    const std::vector<uint8_t> bytes = SignedModuleBytes(BaseName(path), vendorId);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

std::string ModuleFolder()
{
    {
        std::lock_guard<std::mutex> lock(g_folderLock);
        if (!g_folder.empty())
            return g_folder;
    }
    char folder[4096];
    return GetExecutableFolder(folder, sizeof(folder)) ? std::string(folder) : std::string();
}

void SetModuleFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(g_folderLock);
    g_folder = folder;
    if (!g_folder.empty() && g_folder.back() != '/')
        g_folder += '/';
}

Module* LoadModule(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return nullptr;
    std::fclose(file);
    const std::string_view name = BaseName(path);
    const ModuleTable table = name == kStreamlineModuleName ? StreamlineModuleTable()
                              : name == kFsrModuleName      ? FsrModuleTable()
                              : name == kXessModuleName     ? XessModuleTable()
                                                            : ModuleTable{};
    return table.count != 0 ? new TableModule(table) : nullptr;
}

void FreeModule(Module* module)
{
    delete module;
}

}  // namespace host::upscale

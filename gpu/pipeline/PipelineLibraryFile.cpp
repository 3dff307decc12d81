#include "gpu/pipeline/PipelineLibraryFile.h"

#include "host/file/FileSystem.h"

#include <cstdio>
#include <cstring>

std::string PipelineLibraryPath(const PipelineLibraryLocation& location)
{
    uint32_t hash = 0x811C9DC5u;
    uint32_t vendor = location.vendorId;
    for (int i = 0; i < 4; ++i, vendor >>= 8)
        hash = (hash * 16777619u) ^ (vendor & 0xFF);
    char suffix[16];
    std::snprintf(suffix, sizeof(suffix), "_%08x.psol", hash);
    return location.folder + location.executableName + suffix;
}

uint64_t PipelineLibraryCheckValue(uint64_t size)
{
    uint64_t value = 608;
    for (int i = 0; i < 8; ++i, size >>= 8)
        value = (value * 1099511628211ull) ^ (size & 0xFF);
    return value;
}

void WritePipelineLibraryHeader(uint8_t* view, uint64_t size, uint64_t precompileCheck)
{
    const uint32_t magic = kPipelineLibraryFileMagic;
    const uint32_t version = kPipelineLibraryFileVersion;
    const uint64_t check = PipelineLibraryCheckValue(size);
    std::memcpy(view, &magic, 4);
    std::memcpy(view + 4, &version, 4);
    std::memcpy(view + 8, &check, 8);
    std::memcpy(view + 16, &size, 8);
    std::memcpy(view + 24, &precompileCheck, 8);
}

uint64_t StoredPipelineLibrarySize(const uint8_t* view, uint64_t mapped, bool demandPrecompile,
                                   uint64_t precompileCheck)
{
    if (view == nullptr || mapped < kPipelineLibraryHeaderBytes)
        return 0;
    uint32_t magic = 0, version = 0;
    uint64_t check = 0, size = 0, precompile = 0;
    std::memcpy(&magic, view, 4);
    std::memcpy(&version, view + 4, 4);
    std::memcpy(&check, view + 8, 8);
    std::memcpy(&size, view + 16, 8);
    std::memcpy(&precompile, view + 24, 8);
    if (magic != kPipelineLibraryFileMagic || version != kPipelineLibraryFileVersion ||
        size < kPipelineLibraryMinimumStored || size > mapped - kPipelineLibraryHeaderBytes ||
        check != PipelineLibraryCheckValue(size))
        return 0;
    if (demandPrecompile && precompile != precompileCheck)
        return 0;
    return size;
}

namespace {

// Creates every missing folder of the path's folder part.
void CreateFoldersOf(const std::string& path)
{
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        host::CreateFolder(path.substr(0, slash).c_str());
}

}  // namespace

bool PipelineLibraryFile::Map(const std::string& path, uint64_t minimum)
{
    Unmap(false);
    CreateFoldersOf(path);
    m_file = host::OpenFile(path.c_str(), host::kAccessReadWrite, host::kShareNone, host::FileCreation::OpenAlways, 0);
    if (m_file == host::kInvalidFile)
        return false;
    uint64_t size = 0;
    if (!host::GetFileSizeOf(m_file, &size) || !host::MapFileView(m_file, size > minimum ? size : minimum, &m_view)) {
        host::CloseFile(m_file);
        m_file = host::kInvalidFile;
        return false;
    }
    m_path = path;
    return true;
}

void PipelineLibraryFile::Unmap(bool remove)
{
    host::UnmapFileView(&m_view);
    if (m_file != host::kInvalidFile)
        host::CloseFile(m_file);
    m_file = host::kInvalidFile;
    if (remove && !m_path.empty())
        host::DeletePath(m_path.c_str());
}

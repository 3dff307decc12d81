#pragma once
// The file the pipeline library lives in between runs: "<folder><executable>_<hash>.psol"
// (the hash: 32-bit FNV-1 of the adapter's vendor id), a 32-byte header (magic "PSOL", version
// 0x03000002, check value of the size, size of the serialised library, check value of the
// precompile file it was built against or 0) before the serialised library. The file is opened
// without sharing and mapped read-write while the library built over it lives; it is never
// shrunk. Used by the pipeline cache on the main thread only.
#include "host/file/MappedFile.h"

#include <cstdint>
#include <string>
#include <utility>

constexpr uint32_t kPipelineLibraryFileMagic = 0x4C4F5350;  // "PSOL"
constexpr uint32_t kPipelineLibraryFileVersion = 0x03000002;
constexpr uint64_t kPipelineLibraryHeaderBytes = 32;
// A stored library smaller than this is not a library the device wrote.
constexpr uint64_t kPipelineLibraryMinimumStored = 1024;

// Where the pipeline library of a run is kept; an empty folder keeps none.
struct PipelineLibraryLocation {
    std::string folder;          // ends with '/'; created when missing
    std::string executableName;  // without folder and extension
    uint32_t vendorId = 0;
    // The executable's folder (ends with '/'): the precompile file "<folder><name>.pspc" lies
    // there. Empty: no precompile file.
    std::string executableFolder;
};

std::string PipelineLibraryPath(const PipelineLibraryLocation& location);
// 64-bit FNV-1 over the 8 bytes of `size`, starting from 608.
uint64_t PipelineLibraryCheckValue(uint64_t size);
void WritePipelineLibraryHeader(uint8_t* view, uint64_t size, uint64_t precompileCheck);
// The size of the library stored in a view of `mapped` bytes, or 0 when the view holds none
// (wrong magic, version or check value, a size below the minimum or beyond the view, or, when
// `precompileCheck` is demanded, another precompile check value).
uint64_t StoredPipelineLibrarySize(const uint8_t* view, uint64_t mapped, bool demandPrecompile,
                                   uint64_t precompileCheck);

class PipelineLibraryFile {
public:
    PipelineLibraryFile() = default;
    ~PipelineLibraryFile() { Unmap(false); }
    PipelineLibraryFile(const PipelineLibraryFile&) = delete;
    PipelineLibraryFile& operator=(const PipelineLibraryFile&) = delete;

    // Opens the file (creating it, and its folder, when missing) and maps at least `minimum`
    // bytes, or the whole file when longer. False (nothing open) when any step fails.
    bool Map(const std::string& path, uint64_t minimum);
    // Unmaps the view and closes the file (no flush of its own); `remove` also deletes it.
    void Unmap(bool remove);
    bool Flush() const { return host::FlushFileView(m_view); }
    void Swap(PipelineLibraryFile& other)
    {
        std::swap(m_file, other.m_file);
        std::swap(m_view, other.m_view);
        m_path.swap(other.m_path);
    }

    bool HasView() const { return m_view.data != nullptr; }
    uint8_t* Data() const { return m_view.data; }
    uint64_t MappedSize() const { return m_view.size; }
    const std::string& Path() const { return m_path; }

private:
    host::FileHandle m_file = host::kInvalidFile;
    host::FileView m_view;
    std::string m_path;
};

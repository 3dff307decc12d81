#include "render/core/NoiseTables.h"

#include "gpu/GpuBuffer.h"
#include "gpu/GpuDevice.h"
#include "gpu/GpuResourceCreation.h"
#include "gpu/GpuTextureCreation.h"
#include "gpu/GpuTextureImpl.h"
#include "gpu/GpuView.h"
#include "gpu/MappingLock.h"
#include "gpu/format/GpuResourceDesc.h"
#include "gpu/object/GpuResource.h"
#include "platform/jobs/JobWorkerPool.h"
#include "render/core/NoiseTableData.h"

#include <cstring>
#include <vector>

namespace {

constexpr GpuFormat kFormatR8Unorm = 0x11130;
constexpr GpuFormat kFormatR8G8Unorm = 0x31240;
constexpr uint32_t kTableBytes = 4096;
constexpr uint32_t kGenerationWorker = 1;
constexpr uint8_t kViewDimension2D = 4;

enum ViewIndex : uint32_t { kWhite, kBlue, kPoisson, kValue2D, kValue3D };

// Writes rows of `rowBytes` bytes (packed in `source`) into level `mip` of a texture.
bool UploadLevel(GpuResource* texture, uint32_t mip, const uint8_t* source, uint32_t rowBytes, uint32_t rows)
{
    GpuMappedLayout layout;
    auto* data = static_cast<uint8_t*>(GpuTexture::MapSubresource(texture, mip, kMapWrite, &layout));
    if (data == nullptr)
        return false;
    for (uint32_t row = 0; row < rows; ++row)
        std::memcpy(data + uint64_t{row} * layout.rowPitch, source + uint64_t{row} * rowBytes, rowBytes);
    GpuTexture::UnmapSubresource(texture, mip);
    return true;
}

GpuResource* CreateTexture(uint16_t size, uint16_t mips, GpuFormat format)
{
    GpuTexture2DDesc desc;
    desc.width = size;
    desc.height = size;
    desc.mipCount = mips;
    desc.format = format;
    desc.bindFlags = kGpuBindShaderResource;
    return CreateGpuTexture(desc);
}

GpuView* CreateView(GpuResource* texture, GpuFormat format, uint16_t mips)
{
    return CreateShaderResourceView(texture, GpuViewDesc::Texture(format, kViewDimension2D, 0, mips));
}

void ReleaseObject(GpuResource*& object)
{
    if (object != nullptr)
        object->Release();
    object = nullptr;
}

void ReleaseView(GpuView*& view)
{
    if (view != nullptr)
        view->Release();
    view = nullptr;
}

}  // namespace

const char* const NoiseTables::kSlotNames[kSlotCount] = {
    "cNoiseTables0", "cNoiseTables1", "cNoiseTables2", "tWhiteNoise",
    "tBlueNoise",    "tPoissonKernels", "tPerlinNoise2D", "tPerlinNoise3D",
};

NoiseTables::~NoiseTables()
{
    Release();
}

bool NoiseTables::Initialize(JobWorkerPool* background)
{
    GpuDevice* device = GpuDevice::Get();
    if (device == nullptr)
        return false;
    for (uint32_t i = 0; i < kSlotCount; ++i) {
        const ShaderNameKind kind = i < 3 ? ShaderNameKind::kConstantBuffer : ShaderNameKind::kTexture;
        m_slotIds[i] = device->GetShaderNameTable(kind).GetId(kSlotNames[i]);
    }

    GpuBufferDesc desc;
    desc.size = noise::kPoissonPoints * 12;
    desc.bindFlags = kGpuBindShaderResource;
    desc.elementStride = 12;
    GpuResource* buffer = CreateGpuStructuredBuffer(desc, 0);
    if (buffer == nullptr)
        return false;
    auto* data = static_cast<float*>(GpuBuffer::Map(buffer, kMapWrite));
    if (data == nullptr) {
        buffer->Release();
        return false;
    }
    noise::FillPoissonKernels(data);
    GpuBuffer::Unmap(buffer);
    ReleaseView(m_views[kPoisson]);
    m_views[kPoisson] = CreateShaderResourceView(buffer, GpuViewDesc::Buffer(0, 0, noise::kPoissonPoints));
    buffer->Release();
    if (m_views[kPoisson] == nullptr)
        return false;

    if (m_job.GetState() == kJobQueued)
        return true;
    m_done.store(0, std::memory_order_release);
    m_failed.store(0, std::memory_order_release);
    m_job.SetFunction(Callable<void()>::FromFunctor([this] { (void)Generate(); }));
    m_job.Rearm();
    if (background == nullptr || !background->PushToWorker(kGenerationWorker, &m_job))
        m_job.Run();
    return true;
}

bool NoiseTables::Generate()
{
    const bool generated = GenerateTextures() && CreateConstantBuffers();
    if (!generated) {
        ReleaseGenerated();
        m_failed.store(1, std::memory_order_release);
    }
    m_done.store(1, std::memory_order_release);
    return generated;
}

bool NoiseTables::GenerateTextures()
{
    // White noise.
    GpuResource* white = CreateTexture(noise::kWhiteNoiseSize, 1, kFormatR8Unorm);
    if (white == nullptr)
        return false;
    m_views[kWhite] = CreateView(white, kFormatR8Unorm, 1);
    uint8_t whiteTexels[noise::kWhiteNoiseSize * noise::kWhiteNoiseSize];
    noise::FillWhiteNoise(whiteTexels);
    bool ok = m_views[kWhite] != nullptr && UploadLevel(white, 0, whiteTexels, noise::kWhiteNoiseSize, noise::kWhiteNoiseSize);
    white->Release();
    if (!ok)
        return false;

    // Dither pattern.
    GpuResource* blue = CreateTexture(4, 1, kFormatR8Unorm);
    if (blue == nullptr)
        return false;
    m_views[kBlue] = CreateView(blue, kFormatR8Unorm, 1);
    ok = m_views[kBlue] != nullptr && UploadLevel(blue, 0, noise::kBlueNoise, 4, 4);
    blue->Release();
    if (!ok)
        return false;

    // Value noise with its mip chain: channel 0 alone, and both channels.
    const uint16_t levels = noise::kValueNoiseLevels;
    GpuResource* value2 = CreateTexture(noise::kValueNoiseSize, levels, kFormatR8Unorm);
    GpuResource* value3 = CreateTexture(noise::kValueNoiseSize, levels, kFormatR8G8Unorm);
    if (value2 != nullptr)
        m_views[kValue2D] = CreateView(value2, kFormatR8Unorm, levels);
    if (value3 != nullptr)
        m_views[kValue3D] = CreateView(value3, kFormatR8G8Unorm, levels);
    ok = m_views[kValue2D] != nullptr && m_views[kValue3D] != nullptr;
    if (ok) {
        const std::vector<std::vector<uint8_t>> noiseLevels = noise::MakeValueNoise();
        std::vector<uint8_t> channel0;
        for (uint32_t level = 0; ok && level < levels; ++level) {
            const uint32_t size = noise::kValueNoiseSize >> level;
            const std::vector<uint8_t>& both = noiseLevels[level];
            channel0.resize(size * size);
            for (uint32_t i = 0; i < size * size; ++i)
                channel0[i] = both[i * 2];
            ok = UploadLevel(value2, level, channel0.data(), size, size) &&
                 UploadLevel(value3, level, both.data(), size * 2, size);
        }
    }
    if (value2 != nullptr)
        value2->Release();
    if (value3 != nullptr)
        value3->Release();
    return ok;
}

bool NoiseTables::CreateConstantBuffers()
{
    void (*const fills[3])(uint8_t*) = {&noise::FillTable0, &noise::FillTable1, &noise::FillTable2};
    for (uint32_t i = 0; i < 3; ++i) {
        GpuBufferDesc desc;
        desc.size = kTableBytes;
        desc.bindFlags = kGpuBindConstantBuffer;
        m_constantBuffers[i] = CreateGpuConstantBuffer(desc, 0);
        if (m_constantBuffers[i] == nullptr)
            return false;
        auto* data = static_cast<uint8_t*>(GpuBuffer::Map(m_constantBuffers[i], kMapWrite));
        if (data == nullptr)
            return false;
        fills[i](data);
        GpuBuffer::Unmap(m_constantBuffers[i]);
    }
    return true;
}

void NoiseTables::ReleaseGenerated()
{
    for (GpuResource*& buffer : m_constantBuffers)
        ReleaseObject(buffer);
    ReleaseView(m_views[kWhite]);
    ReleaseView(m_views[kBlue]);
    ReleaseView(m_views[kValue2D]);
    ReleaseView(m_views[kValue3D]);
}

void NoiseTables::Release()
{
    if (m_job.GetState() == kJobQueued)
        m_job.Wait();
    ReleaseGenerated();
    ReleaseView(m_views[kPoisson]);
}

void NoiseTables::AdvanceFrameIndex()
{
    m_frameIndex = m_resetRequest != 0 ? 1 : static_cast<uint8_t>((m_frameIndex + 1) % 16);
    m_resetRequest = 0;
}

#include "gpu/Upscaler.h"

#include "gpu/GameWindow.h"
#include "gpu/GpuDevice.h"
#include "gpu/GpuTextureCreation.h"
#include "gpu/GpuTextureImpl.h"
#include "gpu/GpuView.h"
#include "gpu/object/GpuResource.h"

namespace {

constexpr GpuFormat kWorkFormatSdr = 0xA1450;  // R8G8B8A8_UNORM
constexpr GpuFormat kWorkFormatHdr = 0x81450;  // R10G10B10A2_UNORM
constexpr uint32_t kCountedFeatures = 3;

}  // namespace

Upscaler::~Upscaler()
{
    UpdateWorkTexture(false);
}

void Upscaler::WaitForGpuIdle()
{
    if (GpuDevice* device = GpuDevice::Get(); device != nullptr && device->GetNativeDevice() != nullptr)
        device->WaitForIdle();
}

GameWindow* Upscaler::MainWindow()
{
    const GpuDevice* device = GpuDevice::Get();
    return device != nullptr ? device->GetMainWindow() : nullptr;
}

void* Upscaler::WorkTextureNative() const
{
    if (m_workTexture == nullptr || m_workTexture->Implementation() == nullptr)
        return nullptr;
    return static_cast<const GpuTextureImpl*>(m_workTexture->Implementation())->NativeResource();
}

void Upscaler::ResetBase()
{
    m_settings = UpscalerSettings();
    m_applied = UpscalerSettings();
    UpdateWorkTexture(false);
}

void Upscaler::Shutdown()
{
    for (uint32_t feature = 0; feature < kFeatureCount; ++feature) {
        if ((m_enabledFeatures >> feature & 1) == 0)
            continue;
        DisableFeature(feature);
        m_enabledFeatures = static_cast<uint8_t>(m_enabledFeatures & ~(1u << feature));
    }
}

bool Upscaler::AcquireFeature(uint32_t index)
{
    if (index >= kCountedFeatures)
        return false;
    ++m_featureReferences[index];
    return true;
}

void Upscaler::ReleaseFeature(uint32_t index)
{
    if (index < kCountedFeatures && m_featureReferences[index] != 0)
        --m_featureReferences[index];
}

void Upscaler::UpdateAcquiredFeatures()
{
    for (uint32_t bit = 0; bit < 4; ++bit) {
        const uint8_t mask = static_cast<uint8_t>(1u << bit);
        const bool requested = (m_requestedFeatures & mask) != 0;
        if (requested == ((m_acquiredFeatures & mask) != 0))
            continue;
        if (!requested) {
            ReleaseFeature(bit);
            m_acquiredFeatures = static_cast<uint8_t>(m_acquiredFeatures & ~mask);
        } else if (AcquireFeature(bit)) {
            m_acquiredFeatures = static_cast<uint8_t>(m_acquiredFeatures | mask);
        }
    }
    for (int32_t feature = kFeatureCount - 1; feature >= 0; --feature) {
        const uint8_t mask = static_cast<uint8_t>(1u << feature);
        if (m_featureReferences[feature] == 0 && (m_enabledFeatures & mask) != 0) {
            DisableFeature(static_cast<uint32_t>(feature));
            m_enabledFeatures = static_cast<uint8_t>(m_enabledFeatures & ~mask);
        }
    }
}

void Upscaler::EnableCountedFeaturesAndBeginFrame()
{
    for (uint32_t feature = 0; feature < kFeatureCount; ++feature) {
        const uint8_t mask = static_cast<uint8_t>(1u << feature);
        if (m_featureReferences[feature] != 0 && (m_enabledFeatures & mask) == 0 && EnableFeature(feature))
            m_enabledFeatures = static_cast<uint8_t>(m_enabledFeatures | mask);
    }
    const bool changed = !(m_settings == m_applied);
    m_applied = m_settings;
    BeginFrame(changed, m_applied);
}

void Upscaler::UpdateWorkTexture(bool needed)
{
    int32_t width = -1;
    int32_t height = -1;
    uint8_t hdr = 0;
    if (needed) {
        const GpuDevice* device = GpuDevice::Get();
        const GameWindow* window = device != nullptr ? device->GetMainWindow() : nullptr;
        hdr = window != nullptr && window->IsHdrDisplay() ? 1 : 0;
        if (!GetWorkTextureSize(&width, &height) || width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF)
            needed = false;
    }
    if (needed && m_workTexture != nullptr && width == m_workWidth && height == m_workHeight && hdr == m_workHdr)
        return;
    if (m_workView != nullptr)
        m_workView->Release();
    if (m_workTexture != nullptr)
        m_workTexture->Release();
    m_workView = nullptr;
    m_workTexture = nullptr;
    m_workWidth = m_workHeight = -1;
    if (!needed)
        return;
    GpuTexture2DDesc desc;
    desc.width = static_cast<uint16_t>(width);
    desc.height = static_cast<uint16_t>(height);
    desc.format = hdr != 0 ? kWorkFormatHdr : kWorkFormatSdr;
    desc.bindFlags = kGpuBindRenderTarget | kGpuBindShaderResource;
    m_workTexture = CreateGpuTexture(desc);
    if (m_workTexture == nullptr)
        return;
    m_workView = CreateRenderTargetView(m_workTexture, GpuViewDesc::Texture(desc.format, 0));
    m_workWidth = width;
    m_workHeight = height;
    m_workHdr = hdr;
}

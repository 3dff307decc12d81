#include "host/gpu/DxgiFormat.h"
#include "host/gpu/Factory.h"
#include "host/gpu/Output.h"
#include "host/gpu/Present.h"
#include "host/gpu/SwapChain.h"
#include "host/gpu/testing/DeviceFixture.h"
#include "host/window/WindowSystem.h"

#include <cstring>
#include <memory>
#include <vector>

namespace host::gpu {
namespace {

class SwapChainTest : public testing::DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        OutputProfile output;
        output.deviceName = "\\\\.\\SWAPCHAINTEST";  // no display of the machine's
        output.right = 4096;
        output.bottom = 4096;
        device->EditProfile().outputs = {output};
        WindowCreateInfo info;
        info.width = 4;
        info.height = 2;
        info.x = 0;
        info.y = 0;
        window = CreateHostWindow(info);
        ASSERT_NE(window, kNoWindow);
        ASSERT_EQ(Factory::Create(&factory), kOk);
    }
    void TearDown() override
    {
        SetPresentsOccluded(false);
        DestroyHostWindow(window);
        DeviceFixture::TearDown();
    }

    SwapChain* MakeChain(uint32_t format = kFormatR8G8B8A8Unorm, uint32_t flags = kSwapChainFlagAllowModeSwitch)
    {
        SwapChainDesc1 desc;
        desc.width = 4;
        desc.height = 2;
        desc.format = format;
        desc.bufferUsage = kUsageShaderInput | kUsageRenderTargetOutput;
        desc.bufferCount = 2;
        desc.scaling = kScalingNone;
        desc.swapEffect = kSwapEffectFlipDiscard;
        desc.flags = flags;
        SwapChain* chain = nullptr;
        EXPECT_EQ(factory->CreateSwapChainForHwnd(direct, window, desc, nullptr, &chain), kOk);
        return Keep(chain);
    }

    // Fills the current back buffer with `texels` (RGBA8 words) through a copy and returns it
    // to the present state.
    void Draw(SwapChain* chain, const std::vector<uint32_t>& texels)
    {
        Resource* buffer = nullptr;
        ASSERT_EQ(chain->GetBuffer(chain->GetCurrentBackBufferIndex(), &buffer), kOk);
        Resource* upload = MakeResource(BufferDesc(512 * 2), HeapType::kUpload);
        void* mapped = nullptr;
        ASSERT_EQ(upload->Map(0, nullptr, &mapped), kOk);
        std::memcpy(mapped, texels.data(), 16);
        std::memcpy(static_cast<uint8_t*>(mapped) + 256, texels.data() + 4, 16);
        upload->Unmap(0, nullptr);
        CommandList* list = OpenList();
        TextureCopyLocation source;
        source.resource = upload;
        source.type = TextureCopyType::kPlacedFootprint;
        source.placedFootprint.footprint = {kFormatR8G8B8A8Unorm, 4, 2, 1, 256};
        TextureCopyLocation destination;
        destination.resource = buffer;
        ResourceBarrier toCopy{BarrierType::kTransition, 0, buffer, kAllSubresources, kStateCommon, kStateCopyDest};
        list->ResourceBarrier(1, &toCopy);
        list->CopyTextureRegion(&destination, 0, 0, 0, &source, nullptr);
        ResourceBarrier back{BarrierType::kTransition, 0, buffer, kAllSubresources, kStateCopyDest, kStateCommon};
        list->ResourceBarrier(1, &back);
        CloseAndExecute(direct, list);
        buffer->Release();
    }

    WindowHandle window = kNoWindow;
    std::unique_ptr<Factory> factory;
};

TEST_F(SwapChainTest, PresentShowsTheCurrentBackBufferAndKeepsItsImage)
{
    SwapChain* chain = MakeChain();
    const std::vector<uint32_t> texels = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu,
                                          0x80402010u, 0x01020304u, 0u, 0xFF808080u};
    Draw(chain, texels);
    EXPECT_EQ(chain->Present(1, 0), kOk);
    ASSERT_EQ(chain->LastPresentedImage().size(), 32u);
    ASSERT_EQ(chain->LastPresentedWidth(), 4u);
    ASSERT_EQ(chain->LastPresentedHeight(), 2u);
    ASSERT_EQ(chain->LastPresentedImage().size(), 32u);
    EXPECT_EQ(std::memcmp(chain->LastPresentedImage().data(), texels.data(), 32), 0);
    EXPECT_EQ(chain->GetCurrentBackBufferIndex(), 1u);
    EXPECT_EQ(chain->PresentCount(), 1u);
}

TEST_F(SwapChainTest, ABackBufferLeftOutOfThePresentStateIsReported)
{
    SwapChain* chain = MakeChain();
    Resource* buffer = nullptr;
    ASSERT_EQ(chain->GetBuffer(0, &buffer), kOk);
    CommandList* list = OpenList();
    ResourceBarrier toTarget{BarrierType::kTransition, 0, buffer, kAllSubresources, kStateCommon, kStateRenderTarget};
    list->ResourceBarrier(1, &toTarget);
    CloseAndExecute(direct, list);
    buffer->Release();
    EXPECT_EQ(chain->Present(0, 0), kOk);
    chain->LastPresentedImage();
    EXPECT_TRUE(testing::AnyErrorMentions(TakeErrors(), "present of a back buffer"));
}

TEST_F(SwapChainTest, OccludedAndRemovedPresentsShowNothing)
{
    SwapChain* chain = MakeChain();
    SetPresentsOccluded(true);
    EXPECT_EQ(chain->Present(1, 0), kOccluded);
    EXPECT_TRUE(chain->LastPresentedImage().empty());
    SetPresentsOccluded(false);
    device->RemoveDevice(kDeviceHung);
    EXPECT_EQ(chain->Present(1, 0), kDeviceHung);
    EXPECT_EQ(chain->PresentCount(), 0u);
    device->RemoveDevice(kOk);
}

TEST_F(SwapChainTest, TearingNeedsTheChainFlagAndAWindowedChain)
{
    SwapChain* plain = MakeChain();
    EXPECT_EQ(plain->Present(0, kPresentAllowTearing), kInvalidCall);
    SwapChain* tearing = MakeChain(kFormatR8G8B8A8Unorm, kSwapChainFlagAllowModeSwitch | kSwapChainFlagAllowTearing);
    EXPECT_EQ(tearing->Present(0, kPresentAllowTearing), kOk);
    EXPECT_EQ(tearing->SetFullscreenState(true, nullptr), kOk);
    EXPECT_EQ(tearing->Present(0, kPresentAllowTearing), kInvalidCall);
    EXPECT_EQ(tearing->SetFullscreenState(false, nullptr), kOk);
}

TEST_F(SwapChainTest, ResizeBuffersIsRefusedWhileABackBufferIsHeld)
{
    SwapChain* chain = MakeChain();
    Resource* held = nullptr;
    ASSERT_EQ(chain->GetBuffer(1, &held), kOk);
    EXPECT_EQ(chain->ResizeBuffers(2, 8, 8, kFormatR10G10B10A2Unorm, 0), kInvalidCall);
    EXPECT_TRUE(testing::AnyErrorMentions(TakeErrors(), "ResizeBuffers"));
    held->Release();
    EXPECT_EQ(chain->ResizeBuffers(3, 8, 6, kFormatR10G10B10A2Unorm, kSwapChainFlagAllowModeSwitch), kOk);
    SwapChainDesc1 desc;
    ASSERT_EQ(chain->GetDesc1(&desc), kOk);
    EXPECT_EQ(desc.bufferCount, 3u);
    EXPECT_EQ(desc.width, 8u);
    EXPECT_EQ(desc.height, 6u);
    EXPECT_EQ(desc.format, static_cast<uint32_t>(kFormatR10G10B10A2Unorm));
    Resource* buffer = nullptr;
    ASSERT_EQ(chain->GetBuffer(2, &buffer), kOk);
    EXPECT_EQ(buffer->GetDesc().width, 8u);
    buffer->Release();
}

TEST_F(SwapChainTest, TheHdrColourSpaceIsOfferedOnlyByOutputsThatPresentIt)
{
    struct Case {
        const char* name;
        uint32_t outputSpace;
        bool presents;
        uint32_t support;
    };
    for (const Case& c : {Case{"SDR output", kColorSpaceRgbFullG22P709, true, 0},
                          Case{"HDR output", kColorSpaceRgbFullG2084P2020, true, kColorSpaceSupportPresent},
                          Case{"HDR without present support", kColorSpaceRgbFullG2084P2020, false, 0}}) {
        SCOPED_TRACE(c.name);
        device->EditProfile().outputs[0].colorSpace = c.outputSpace;
        device->EditProfile().outputs[0].hdrPresentSupported = c.presents;
        SwapChain* chain = MakeChain(kFormatR10G10B10A2Unorm);
        uint32_t support = 99;
        ASSERT_EQ(chain->CheckColorSpaceSupport(kColorSpaceRgbFullG2084P2020, &support), kOk);
        EXPECT_EQ(support, c.support);
        EXPECT_EQ(chain->SetColorSpace1(kColorSpaceRgbFullG2084P2020) == kOk, c.support != 0);
        ASSERT_EQ(chain->CheckColorSpaceSupport(kColorSpaceRgbFullG22P709, &support), kOk);
        EXPECT_EQ(support, kColorSpaceSupportPresent);
    }
}

TEST_F(SwapChainTest, HdrMetadataIsKeptAsGiven)
{
    SwapChain* chain = MakeChain();
    HdrMetadataHdr10 metadata;
    metadata.maxMasteringLuminance = 1000;
    metadata.maxContentLightLevel = 2000;
    EXPECT_EQ(chain->SetHDRMetaData(kHdrMetadataTypeHdr10, 27, &metadata), kInvalidArg);
    EXPECT_EQ(chain->SetHDRMetaData(kHdrMetadataTypeHdr10, sizeof(metadata), &metadata), kOk);
    EXPECT_EQ(chain->HdrMetadataType(), kHdrMetadataTypeHdr10);
    EXPECT_EQ(chain->HdrMetadata().maxContentLightLevel, 2000);
    EXPECT_EQ(chain->SetHDRMetaData(kHdrMetadataTypeNone, 0, nullptr), kOk);
    EXPECT_EQ(chain->HdrMetadata().maxMasteringLuminance, 0u);
}

TEST_F(SwapChainTest, CreationRefusesWhatNoChainCanBe)
{
    SwapChainDesc1 desc;
    desc.width = 4;
    desc.height = 2;
    desc.format = kFormatR8G8B8A8Unorm;
    desc.bufferCount = 2;
    SwapChain* chain = nullptr;
    EXPECT_EQ(factory->CreateSwapChainForHwnd(copy, window, desc, nullptr, &chain), kInvalidArg);
    EXPECT_EQ(factory->CreateSwapChainForHwnd(direct, 0, desc, nullptr, &chain), kInvalidArg);
    desc.bufferCount = 0;
    EXPECT_EQ(factory->CreateSwapChainForHwnd(direct, window, desc, nullptr, &chain), kInvalidArg);
    desc.bufferCount = 2;
    device->Faults().FailCreate(CreateCall::kSwapChain);
    EXPECT_EQ(factory->CreateSwapChainForHwnd(direct, window, desc, nullptr, &chain), kOutOfMemory);
    EXPECT_EQ(chain, nullptr);
}

}  // namespace
}  // namespace host::gpu

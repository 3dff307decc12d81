#include "gpu/FsrUpscaler.h"
#include "gpu/GameWindow.h"
#include "gpu/StreamlineUpscaler.h"
#include "gpu/UpscalerQuality.h"
#include "gpu/XessUpscaler.h"
#include "gpu/tests/VendorUpscalerFixture.h"
#include "host/gpu/SwapChain.h"
#include "host/gpu/SystemProfile.h"

namespace {

using host::upscale::CallLog;
using host::upscale::StreamlineFake;

// A device started on an edited machine with the three libraries in its module folder.
class VendorUpscalerWiringTest : public VendorUpscalerFixture {
protected:
    VendorUpscalerWiringTest() { m_startInSetUp = false; }
    void SetUp() override
    {
        host::gpu::ResetSystemProfile();
        VendorUpscalerFixture::SetUp();
    }
    void TearDown() override
    {
        VendorUpscalerFixture::TearDown();
        host::gpu::ResetSystemProfile();
    }
    void UseAdapterOf(uint32_t vendor)
    {
        host::gpu::AdapterProfile adapter;
        adapter.description = "Discrete";
        adapter.vendorId = vendor;
        adapter.luid = 0x42;
        host::gpu::EditSystemProfile().adapters = {adapter};
    }
    void Frame()
    {
        device->BeginFrame();
        device->MidFrame();
        device->EndFrame();
    }
};

TEST_F(VendorUpscalerWiringTest, TheFrameworksVendorGoesThroughItsFactoryAndDevice)
{
    UseAdapterOf(kVendorNvidia);
    Start();
    auto* framework = dynamic_cast<StreamlineUpscaler*>(device->GetUpscaler(2));
    ASSERT_NE(framework, nullptr);
    EXPECT_TRUE(device->GetAdapters().FactoryFromFramework());
    EXPECT_EQ(CallLog().Count("D3D12CreateDevice"), 1u);
    EXPECT_EQ(StreamlineFake().nativeDevice, native);
    EXPECT_EQ(CallLog().CallsOf("slIsFeatureSupported").at(0).values[1], 0x42) << "the adapter's LUID";
    EXPECT_NE(dynamic_cast<FsrUpscaler*>(device->GetUpscaler(5)), nullptr);
    EXPECT_NE(dynamic_cast<XessUpscaler*>(device->GetUpscaler(4)), nullptr);
    EXPECT_EQ(device->GetUpscalingMask(), 0x37u) << "kinds 0, 1 (built-in), 2, 4 and 5";
    EXPECT_EQ(device->GetFrameGenerationMask(), 0x24u);
    EXPECT_EQ(device->GetThirdFeatureMask(), 0x24u);
    EXPECT_NE(device->GetCapabilities().bits & kCapabilityFrameGeneration, 0u);

    // The frame step's markers each frame; the present's once a frame is presented, with the
    // previous frame's token.
    CallLog().Clear();
    Frame();
    Frame();
    EXPECT_EQ(Values("slReflexSetMarker", 0), (std::vector<int64_t>{1, 2, 6, 0, 3, 4, 5, 1, 2, 6, 0}));
    const std::vector<int64_t> tokens = Values("slReflexSetMarker", 1);
    EXPECT_EQ(tokens[4], tokens[3] - 1);
    EXPECT_EQ(tokens[6], tokens[3] - 1);

    device->Shutdown();
    device->ReleaseNativeDevice();
    EXPECT_EQ(device->GetUpscaler(2), nullptr);
    EXPECT_EQ(StreamlineFake().liveProxies, 0u);
    EXPECT_FALSE(StreamlineFake().initialized);
    EXPECT_EQ(host::upscale::FsrFake().liveContexts, 0u);
}

TEST_F(VendorUpscalerWiringTest, MissingLibrariesLeaveTheirSlotsEmpty)
{
    RemoveLibrary(host::upscale::kStreamlineModuleName);
    RemoveLibrary(host::upscale::kXessModuleName);
    UseAdapterOf(kVendorNvidia);
    Start();
    EXPECT_EQ(device->GetUpscaler(2), nullptr);
    EXPECT_FALSE(device->GetAdapters().FactoryFromFramework());
    EXPECT_EQ(device->GetUpscaler(4), nullptr);
    EXPECT_NE(device->GetUpscaler(5), nullptr);
    EXPECT_EQ(device->GetUpscalingMask(), 0x23u);
}

TEST_F(VendorUpscalerWiringTest, OtherVendorsNeverLoadTheFramework)
{
    UseAdapterOf(kVendorAmd);
    Start();
    EXPECT_EQ(device->GetUpscaler(2), nullptr);
    EXPECT_EQ(CallLog().Count("slInit"), 0u);
}

TEST_F(VendorUpscalerWiringTest, FrameGenerationGivesTheMainWindowTheLibrarysSwapChain)
{
    Start();
    GameWindow* window = device->GetMainWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->SwapChain(), nullptr);
    auto* fsr = dynamic_cast<FsrUpscaler*>(device->GetUpscaler(5));
    ASSERT_NE(fsr, nullptr);
    GpuDevice::UpscalerChoice& choice = device->GetUpscalerChoice();
    choice.selectedKind = 5;
    choice.frameGeneration = 1;
    choice.outputWidth = static_cast<int32_t>(window->ClientWidth());
    choice.outputHeight = static_cast<int32_t>(window->ClientHeight());
    Frame();
    ASSERT_TRUE(fsr->SwapChainWanted());
    EXPECT_EQ(host::upscale::FsrFake().swapChainsMade, 1u) << "the window made its swap chain again through it";
    ASSERT_NE(window->SwapChain(), nullptr);
    EXPECT_EQ(host::upscale::FsrFake().createFrameGeneration.displayWidth, window->ClientWidth());
    ASSERT_NE(fsr->WorkTexture(), nullptr) << "the interface texture at the window's size";
    EXPECT_EQ(fsr->WorkTextureWidth(), static_cast<int32_t>(window->ClientWidth()));
    const host::upscale::fsr::ConfigureFrameGeneration& configured = host::upscale::FsrFake().configureFrameGeneration;
    const UpscalerRectangle expected = LetterboxedRectangle(window->ClientWidth(), window->ClientHeight());
    EXPECT_EQ(configured.rectangle.x, static_cast<int32_t>(expected.x));
    EXPECT_EQ(configured.rectangle.width, static_cast<int32_t>(expected.width));
    EXPECT_FALSE(configured.enabled) << "generation starts off until the first evaluation";

    // Frame generation off: the window goes back to a plain swap chain, the contexts go.
    choice.frameGeneration = 0;
    Frame();
    EXPECT_FALSE(fsr->SwapChainWanted());
    EXPECT_NE(window->SwapChain(), nullptr);
    EXPECT_EQ(host::upscale::FsrFake().swapChainsMade, 1u);
    EXPECT_EQ(host::upscale::FsrFake().liveContexts, 1u) << "only the upscale context is left";
}

}  // namespace

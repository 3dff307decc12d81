#include "gpu/FsrUpscaler.h"
#include "gpu/XessUpscaler.h"
#include "gpu/tests/VendorUpscalerFixture.h"

#include <memory>

namespace {

using host::upscale::CallLog;
using host::upscale::FsrFake;
using host::upscale::XessFake;

class FsrXessUpscalerTest : public VendorUpscalerFixture {
protected:
    template <typename T>
    T* Install()
    {
        auto upscaler = std::make_unique<T>();
        EXPECT_TRUE(upscaler->Initialize(2, native));
        T* raw = upscaler.get();
        device->SetUpscaler(T::kKind, std::move(upscaler));
        return raw;
    }
    void Select(uint32_t kind, uint8_t quality, int32_t width, int32_t height)
    {
        GpuDevice::UpscalerChoice& choice = device->GetUpscalerChoice();
        choice.selectedKind = kind;
        choice.quality = quality;
        choice.outputWidth = width;
        choice.outputHeight = height;
    }
    void Frame()
    {
        device->ApplyUpscalerSettings();
        device->UpdateUpscalers();
    }
    UpscaleInputs Inputs(Upscaler* upscaler, const UpscaleRenderParameters& parameters, host::gpu::Resource* color,
                         host::gpu::Resource* output)
    {
        UpscaleInputs inputs;
        inputs.commandList = List();
        inputs.settings = &upscaler->AppliedSettings();
        inputs.output = output;
        inputs.color = color;
        inputs.renderParameters = &parameters;
        return inputs;
    }
};

TEST_F(FsrXessUpscalerTest, StartUpNeedsTheLibraryAndTheNativeApi)
{
    FsrUpscaler fsr;
    EXPECT_FALSE(fsr.Initialize(0, native));
    XessUpscaler xess;
    EXPECT_FALSE(xess.Initialize(0, native));
    RemoveLibrary(host::upscale::kFsrModuleName);
    EXPECT_FALSE(fsr.Initialize(2, native));
    XessFake().failVersion = true;
    EXPECT_FALSE(xess.Initialize(2, native)) << "the version must be read";

    PlaceLibrary(host::upscale::kFsrModuleName, 0);
    ASSERT_TRUE(fsr.Initialize(2, native));
    EXPECT_EQ(fsr.Capabilities(), 0x0Bu);
    EXPECT_EQ(fsr.SupportedQualities(), 0x3D);
    EXPECT_EQ(fsr.Settings().flags, 0x03);

    struct Case {
        uint16_t major, minor;
        bool mask;
        float exposure;
    };
    for (const Case& c : {Case{1, 2, true, 1.0f}, Case{1, 3, false, 0.1f}, Case{2, 0, false, 0.1f}}) {
        host::upscale::ResetXessFake();
        XessFake().version = {c.major, c.minor, 0};
        XessUpscaler upscaler;
        ASSERT_TRUE(upscaler.Initialize(2, native));
        EXPECT_EQ(upscaler.UsesMaskInput(), c.mask) << c.major << "." << c.minor;
        EXPECT_FLOAT_EQ(upscaler.ExposureScale(), c.exposure);
        EXPECT_EQ(upscaler.Capabilities(), 0x01u);
        EXPECT_EQ(upscaler.SupportedQualities(), 0x7F);
    }
}

TEST_F(FsrXessUpscalerTest, FsrCountsTheSharedFeatureAndMakesItsContextsInTheFrameStep)
{
    FsrUpscaler* fsr = Install<FsrUpscaler>();
    Select(5, 2, 1920, 1080);
    Frame();
    EXPECT_EQ(fsr->FeatureReferences(0), 1);
    EXPECT_EQ(fsr->FeatureReferences(1), 1);
    EXPECT_EQ(fsr->FeatureReferences(2), 0);
    EXPECT_EQ(fsr->EnabledFeatures(), 0x3);
    ASSERT_TRUE(fsr->IsCreated());
    EXPECT_EQ(FsrFake().createUpscale.flags, 0x59u) << "0x01 | 0x40 with inverted depth 0x08 and infinite far 0x10";
    EXPECT_EQ(FsrFake().createUpscale.maxRenderWidth, 1920u);
    EXPECT_EQ(FsrFake().createUpscale.maxUpscaleHeight, 1080u);
    EXPECT_EQ(FsrFake().liveContexts, 1u) << "no frame-generation context without frame generation";

    // The same output keeps the contexts; a new one makes them again.
    Frame();
    EXPECT_EQ(CallLog().Count("ffxCreateContext"), 1u);
    Select(5, 2, 2560, 1440);
    Frame();
    EXPECT_EQ(CallLog().Count("ffxDestroyContext"), 1u);
    EXPECT_EQ(FsrFake().createUpscale.maxUpscaleWidth, 2560u);

    // Frame generation asked for too: both features counted, the shared one twice.
    device->GetUpscalerChoice().frameGeneration = 1;
    Frame();
    EXPECT_EQ(fsr->FeatureReferences(0), 2);
    EXPECT_EQ(fsr->FeatureReferences(2), 1);
    EXPECT_TRUE(fsr->SwapChainWanted());
    EXPECT_EQ(FsrFake().liveContexts, 3u) << "upscale, frame generation and the main window's swap chain";
    EXPECT_EQ(FsrFake().swapChainsMade, 1u);
    EXPECT_EQ(FsrFake().createFrameGeneration.flags & 0x20u, 0x20u);

    Select(0, 2, 2560, 1440);
    Frame();
    EXPECT_EQ(fsr->EnabledFeatures(), 0);
    EXPECT_FALSE(fsr->IsCreated());
    EXPECT_FALSE(fsr->SwapChainWanted());
    EXPECT_EQ(FsrFake().liveContexts, 0u);
}

TEST_F(FsrXessUpscalerTest, FsrOptimalSettingsKeepTheMinimumAtHalfUnlessTheAnswerIsSmaller)
{
    FsrUpscaler* fsr = Install<FsrUpscaler>();
    device->SetAppliedUpscalerKind(5);
    UpscalerOptimalSettings settings;
    EXPECT_FALSE(device->GetUpscalerSettings(&settings, 2, 1920, 1080)) << "no context yet";
    Select(5, 2, 1920, 1080);
    Frame();

    struct Case {
        uint32_t answerWidth, answerHeight;
        int32_t minimumWidth, minimumHeight;
    };
    for (const Case& c : {Case{900, 500, 900, 500}, Case{1280, 720, 960, 540}}) {
        FsrFake().renderWidth = c.answerWidth;
        FsrFake().renderHeight = c.answerHeight;
        ASSERT_TRUE(device->GetUpscalerSettings(&settings, 2, 1920, 1080));
        EXPECT_EQ(settings.renderWidth, static_cast<int32_t>(c.answerWidth));
        EXPECT_EQ(settings.minimumWidth, c.minimumWidth);
        EXPECT_EQ(settings.minimumHeight, c.minimumHeight);
        EXPECT_EQ(settings.maximumWidth, 1920);
        EXPECT_FLOAT_EQ(settings.sharpness, 0.8f);
    }
    for (uint8_t outside : {uint8_t{1}, uint8_t{6}})
        EXPECT_FALSE(device->GetUpscalerSettings(&settings, outside, 1920, 1080)) << int{outside};
    ASSERT_TRUE(device->GetUpscalerSettings(&settings, 255, 1920, 1080));
    EXPECT_EQ(CallLog().CallsOf("ffxQuery").back().values[0], 2) << "automatic at 1920 x 1080 is balanced";
    FsrFake().failQuery = true;
    EXPECT_FALSE(device->GetUpscalerSettings(&settings, 2, 1920, 1080));

    uint32_t state = 0;
    EXPECT_TRUE(fsr->PrepareHudlessColor(nullptr, &state));
    EXPECT_EQ(state, 0x40u);
}

TEST_F(FsrXessUpscalerTest, FsrEvaluationDispatchesTheRenderAreaIntoTheOutput)
{
    FsrUpscaler* fsr = Install<FsrUpscaler>();
    Select(5, 2, 8, 8);
    device->GetUpscalerChoice().sharpness = 0.3f;
    Frame();
    host::gpu::Resource* color = Texture(8, 8, true);
    host::gpu::Resource* output = Texture(8, 8, false);
    UpscaleRenderParameters parameters = Parameters(4, 4);
    parameters.motionVectorScale[0] = 0.25f;
    ASSERT_TRUE(fsr->Evaluate(Inputs(fsr, parameters, color, output)));
    Run();
    const host::upscale::fsr::DispatchUpscale& dispatch = FsrFake().dispatchUpscale;
    EXPECT_EQ(dispatch.renderWidth, 4u);
    EXPECT_EQ(dispatch.upscaleWidth, 8u);
    EXPECT_FLOAT_EQ(dispatch.motionVectorScale[0], 2.0f) << "the scale times the upscale width";
    EXPECT_TRUE(dispatch.enableSharpening);
    EXPECT_FLOAT_EQ(dispatch.sharpness, 0.3f);
    EXPECT_FLOAT_EQ(dispatch.cameraFar, 1000.0f);
    EXPECT_FLOAT_EQ(Texel(output, 7, 7), 33.0f);
    EXPECT_EQ(fsr->FrameCounter(), 1u);
}

TEST_F(FsrXessUpscalerTest, XessInitialisesWhenItsInputsChangeAndRetriesAFailure)
{
    XessUpscaler* xess = Install<XessUpscaler>();
    Select(4, 255, 1920, 1080);
    XessFake().failInit = true;
    Frame();
    EXPECT_EQ(XessFake().liveContexts, 1u);
    EXPECT_TRUE(xess->NeedsInitialisation()) << "a failed initialisation stays wanted";
    XessFake().failInit = false;
    Frame();
    EXPECT_FALSE(xess->NeedsInitialisation());
    EXPECT_EQ(CallLog().Count("xessD3D12Init"), 2u);
    EXPECT_EQ(XessFake().init.qualitySetting, 102u) << "automatic at 1920 x 1080";
    EXPECT_EQ(XessFake().init.initFlags, 0x02u) << "inverted depth, no mask with version 1.3";

    struct Case {
        const char* what;
        uint8_t quality;
        int32_t width, height;
        bool mask;
        uint32_t setting;
        uint32_t flags;
        uint32_t inits;
    };
    const Case cases[] = {
        {"nothing changed", 255, 1920, 1080, false, 102, 0x02, 2},
        {"a larger output", 255, 2560, 1440, false, 101, 0x02, 3},
        {"automatic at 720p", 255, 1280, 720, false, 102, 0x02, 4},
        {"another quality", 3, 1280, 720, false, 102, 0x02, 4},
        {"quality", 2, 1280, 720, false, 103, 0x02, 5},
        {"the mask as an input", 2, 1280, 720, true, 103, 0x0A, 6},
    };
    for (const Case& c : cases) {
        Select(4, c.quality, c.width, c.height);
        xess->SetMaskInput(c.mask);
        Frame();
        EXPECT_EQ(CallLog().Count("xessD3D12Init"), c.inits) << c.what;
        EXPECT_EQ(XessFake().init.qualitySetting, c.setting) << c.what;
        EXPECT_EQ(XessFake().init.initFlags, c.flags) << c.what;
    }

    Select(0, 2, 1280, 720);
    Frame();
    EXPECT_EQ(XessFake().liveContexts, 0u) << "the context goes with the feature";
}

TEST_F(FsrXessUpscalerTest, XessAnswersItsOptimalInputAndExecutesWithItsScales)
{
    XessFake().version = {1, 2, 0};
    XessUpscaler* xess = Install<XessUpscaler>();
    device->SetAppliedUpscalerKind(4);
    UpscalerOptimalSettings settings;
    EXPECT_FALSE(device->GetUpscalerSettings(&settings, 2, 1920, 1080)) << "no context yet";
    Select(4, 2, 8, 8);
    Frame();
    ASSERT_TRUE(device->GetUpscalerSettings(&settings, 6, 1920, 1080)) << "ultra quality plus is supported";
    EXPECT_EQ(CallLog().CallsOf("xessGetOptimalInputResolution").back().values[2], 105);
    EXPECT_FLOAT_EQ(settings.sharpness, 1.0f);
    EXPECT_EQ(settings.maximumWidth, 1920);

    host::gpu::Resource* color = Texture(8, 8, true);
    host::gpu::Resource* mask = Texture(8, 8, false);
    host::gpu::Resource* output = Texture(8, 8, false);
    UpscaleRenderParameters parameters = Parameters(4, 4);
    parameters.motionVectorScale[0] = 0.5f;
    parameters.motionVectorScale[1] = -0.25f;
    UpscaleInputs inputs = Inputs(xess, parameters, color, output);
    inputs.optional[0] = mask;
    ASSERT_TRUE(xess->Evaluate(inputs));
    Run();
    EXPECT_FLOAT_EQ(XessFake().velocityScale[0], 4.0f);
    EXPECT_FLOAT_EQ(XessFake().velocityScale[1], -2.0f);
    EXPECT_EQ(XessFake().execute.responsiveMask, mask) << "version 1.2 takes the mask";
    EXPECT_FLOAT_EQ(XessFake().execute.exposureScale, 1.0f);
    EXPECT_EQ(XessFake().execute.inputWidth, 4u);
    EXPECT_FLOAT_EQ(Texel(output, 7, 7), 33.0f);
    EXPECT_FALSE(xess->PrepareHudlessColor(color, nullptr));
}

}  // namespace

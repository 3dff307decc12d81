#include "gpu/StreamlineUpscaler.h"
#include "gpu/tests/VendorUpscalerFixture.h"
#include "host/gpu/Adapter.h"
#include "host/gpu/Factory.h"
#include "host/window/WindowMessages.h"

#include <cmath>
#include <memory>

namespace {

namespace sl = host::upscale::sl;
using host::upscale::CallLog;
using host::upscale::StreamlineFake;

class StreamlineUpscalerTest : public VendorUpscalerFixture {
protected:
    // A started upscaler in slot 2 with the features the library supports.
    StreamlineUpscaler* Install()
    {
        auto upscaler = std::make_unique<StreamlineUpscaler>();
        EXPECT_TRUE(upscaler->Initialize(2, 77));
        upscaler->QuerySupport(1);
        StreamlineUpscaler* raw = upscaler.get();
        device->SetUpscaler(2, std::move(upscaler));
        return raw;
    }
    void Frame()
    {
        device->ApplyUpscalerSettings();
        device->UpdateUpscalers();
    }
};

TEST_F(StreamlineUpscalerTest, EveryFailedStartLeavesTheSlotEmptyHanded)
{
    struct Case {
        const char* what;
        uint8_t api;
        bool removeFile;
        uint32_t signer;
        bool failInit;
        bool failToken;
        bool reachesInit;
    };
    const Case cases[] = {
        {"another graphics API", 0, false, 0x10DE, false, false, false},
        {"no library file", 2, true, 0x10DE, false, false, false},
        {"signed by another vendor", 2, false, 0x1002, false, false, false},
        {"the library refuses to start", 2, false, 0x10DE, true, false, true},
        {"no first frame token", 2, false, 0x10DE, false, true, true},
    };
    for (const Case& c : cases) {
        host::upscale::ResetStreamlineFake();
        CallLog().Clear();
        if (c.removeFile)
            RemoveLibrary(host::upscale::kStreamlineModuleName);
        else
            PlaceLibrary(host::upscale::kStreamlineModuleName, c.signer);
        StreamlineFake().failInit = c.failInit;
        StreamlineFake().failFrameToken = c.failToken;
        StreamlineUpscaler upscaler;
        EXPECT_FALSE(upscaler.Initialize(c.api, 1)) << c.what;
        EXPECT_EQ(CallLog().Count("slInit"), c.reachesInit ? 1u : 0u) << c.what;
        EXPECT_FALSE(StreamlineFake().initialized) << c.what;
        EXPECT_EQ(upscaler.SupportedQualities(), 0) << c.what;
    }
}

TEST_F(StreamlineUpscalerTest, StartUpAsksForTheThreeFeaturesAndReportsWhatTheAdapterSupports)
{
    StreamlineUpscaler upscaler;
    ASSERT_TRUE(upscaler.Initialize(2, 0x1234));
    const host::upscale::SdkCall init = CallLog().CallsOf("slInit").at(0);
    EXPECT_EQ(init.values[0], 0x6D);
    EXPECT_EQ(init.values[1], 1);
    EXPECT_EQ(init.values[2], 0x1234);
    EXPECT_EQ(StreamlineFake().initFeatures, (std::vector<uint32_t>{0, 1000, 3}));
    EXPECT_EQ(StreamlineFake().sdkVersion, 0x000200020001FEDCull);
    EXPECT_EQ(upscaler.SupportedQualities(), 0x3D);
    EXPECT_EQ(upscaler.Settings().flags, 0x03);
    EXPECT_EQ(upscaler.Settings().quality, 255);

    struct Case {
        bool dlss, generation, reflex;
        uint32_t capabilities;
    };
    for (const Case& c : {Case{true, true, true, 0x0F}, Case{false, true, false, 0x0A}, Case{true, false, true, 0x0D},
                          Case{false, false, false, 0x08}}) {
        StreamlineFake().dlssSupported = c.dlss;
        StreamlineFake().frameGenerationSupported = c.generation;
        StreamlineFake().reflexSupported = c.reflex;
        upscaler.QuerySupport(0xABCD);
        EXPECT_EQ(upscaler.Capabilities(), c.capabilities);
    }
    EXPECT_EQ(CallLog().CallsOf("slIsFeatureSupported").back().values[1], 0xABCD);
    upscaler.Shutdown();
    EXPECT_EQ(CallLog().Count("slShutdown"), 1u);
}

TEST_F(StreamlineUpscalerTest, FactoryAndDeviceComeThroughTheLibrarysProxies)
{
    StreamlineUpscaler upscaler;
    ASSERT_TRUE(upscaler.Initialize(2, 0));
    upscaler.QuerySupport(1);
    host::gpu::Factory* factory = upscaler.CreateFactory();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(CallLog().CallsOf("CreateDXGIFactory2").at(0).values[0], 0);
    EXPECT_EQ(StreamlineFake().latencyOptions.mode, 1u) << "low latency on with the factory";

    host::gpu::Adapter adapter;
    ASSERT_EQ(factory->EnumAdapters(0, &adapter), host::gpu::kOk);
    CallLog().Clear();
    host::gpu::Device* made = upscaler.CreateDevice(&adapter, 0xC100);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(StreamlineFake().nativeDevice, made);
    EXPECT_EQ(CallLog().Count("slIsFeatureSupported"), 3u) << "support is asked once the device is handed over";
    EXPECT_EQ(StreamlineFake().liveProxies, 2u);
    made->Release();

    StreamlineFake().failNativeInterface = true;
    EXPECT_EQ(upscaler.CreateDevice(&adapter, 0xC100), nullptr);
    EXPECT_EQ(StreamlineFake().liveProxies, 1u) << "the proxy of a device without its native one is released";

    upscaler.ReleaseFactory();
    EXPECT_EQ(StreamlineFake().latencyOptions.mode, 0u) << "low latency off before the factory goes";
    EXPECT_EQ(StreamlineFake().liveProxies, 0u);
    upscaler.Shutdown();
}

TEST_F(StreamlineUpscalerTest, DlssModesFollowTheQualityAndTheOutputsPixels)
{
    struct Case {
        uint8_t quality;
        int32_t width, height;
        uint32_t mode;
    };
    const Case cases[] = {
        {255, 2560, 1440, 3}, {255, 1920, 1080, 3}, {255, 1600, 900, 6}, {255, 3840, 2160, 1}, {255, 5120, 2880, 4},
        {0, 1920, 1080, 6},   {1, 1920, 1080, 5},   {2, 1920, 1080, 3},  {3, 1920, 1080, 2},  {4, 1920, 1080, 1},
        {5, 1920, 1080, 4},   {6, 1920, 1080, 0},
    };
    for (const Case& c : cases) {
        const sl::DlssOptions options = StreamlineUpscaler::MakeDlssOptions(c.quality, c.width, c.height, 0.5f);
        EXPECT_EQ(options.mode, c.mode) << int{c.quality} << " at " << c.width << " x " << c.height;
    }
    const sl::DlssOptions options = StreamlineUpscaler::MakeDlssOptions(2, 1280, 720, 7.0f);
    EXPECT_EQ(options.sharpness, 1.0f);
    EXPECT_EQ(StreamlineUpscaler::MakeDlssOptions(2, 1280, 720, -1.0f).sharpness, 0.0f);
    EXPECT_TRUE(options.hdrColor);
    EXPECT_FALSE(options.autoExposure);
    EXPECT_EQ(options.outputWidth, 1280u);
    for (uint32_t preset = 0; preset < 6; ++preset)
        EXPECT_EQ(options.presets[preset], preset < 4 ? 3u : 0u);
}

TEST_F(StreamlineUpscalerTest, TheFrameStepLoadsFeaturesSendsOptionsAndMarksLatency)
{
    StreamlineUpscaler* upscaler = Install();
    GpuDevice::UpscalerChoice& choice = device->GetUpscalerChoice();
    choice.selectedKind = 2;
    choice.latencyMode = 2;
    choice.quality = 255;
    choice.outputWidth = 2560;
    choice.outputHeight = 1440;
    CallLog().Clear();
    Frame();
    EXPECT_TRUE(StreamlineFake().loaded[sl::kFeatureDlss]);
    EXPECT_TRUE(StreamlineFake().loaded[sl::kFeatureReflex]);
    EXPECT_EQ(StreamlineFake().latencyOptions.mode, 2u) << "latency mode 2 boosts";
    EXPECT_EQ(StreamlineFake().dlssOptions.mode, 3u);
    EXPECT_EQ(StreamlineFake().dlssOptions.outputWidth, 2560u);
    const uint32_t token = upscaler->CurrentFrameToken();
    EXPECT_EQ(upscaler->PreviousFrameToken() + 1, token);
    EXPECT_EQ(Values("slReflexSetMarker", 0), (std::vector<int64_t>{1, 2, 6, 0}));
    EXPECT_EQ(Values("slReflexSetMarker", 1),
              (std::vector<int64_t>{token - 1, token - 1, token, token}));
    EXPECT_EQ(Values("slReflexSleep", 0), (std::vector<int64_t>{token}));

    // Around the present the device sends 3 and 4 with the previous token, 5 after it.
    CallLog().Clear();
    upscaler->SetLatencyMarker(sl::kMarkerSubmitEnd, false);
    upscaler->SetLatencyMarker(sl::kMarkerPresentEnd, true);
    EXPECT_EQ(Values("slReflexSetMarker", 1), (std::vector<int64_t>{token - 1, token}));

    choice.latencyMode = 0;
    CallLog().Clear();
    Frame();
    EXPECT_FALSE(StreamlineFake().loaded[sl::kFeatureReflex]) << "mode 0 unloads low latency in the next frame";
    EXPECT_EQ(StreamlineFake().latencyOptions.mode, 0u);
    EXPECT_EQ(CallLog().Count("slReflexSleep"), 0u);

    choice.selectedKind = 1;
    Frame();
    EXPECT_FALSE(StreamlineFake().loaded[sl::kFeatureDlss]) << "another kind selected";
    EXPECT_EQ(StreamlineFake().dlssOptions.mode, 0u) << "DLSS is switched off before it is unloaded";
}

TEST_F(StreamlineUpscalerTest, LatencyReportsAndWindowMessagesReachTheLibrary)
{
    StreamlineUpscaler* upscaler = Install();
    sl::LatencyState& state = StreamlineFake().latency;
    state.lowLatencyAvailable = true;
    state.reportAvailable = true;
    state.flashIndicatorDriverControlled = true;
    state.pingMessage = 0xC0DE;
    state.report = {7, 100, 300, 310, 400, 420, 425, 430, 460, 470, 900};
    GpuDevice::UpscalerChoice& choice = device->GetUpscalerChoice();
    choice.selectedKind = 2;
    choice.latencyMode = 1;
    Frame();
    const UpscalerLatencyFigures& figures = upscaler->LatencyFigures();
    EXPECT_EQ(figures.simulation, 200u);
    EXPECT_EQ(figures.submit, 90u);
    EXPECT_EQ(figures.present, 5u);
    EXPECT_EQ(figures.driver, 30u);
    EXPECT_EQ(figures.gpuRender, 430u);
    EXPECT_EQ(figures.total, 800u);
    EXPECT_EQ(figures.render, 590u);

    CallLog().Clear();
    upscaler->OnWindowMessage(0xC0DE);
    upscaler->OnWindowMessage(host::kMsgLeftButtonDown);
    upscaler->OnWindowMessage(host::kMsgSize);
    EXPECT_EQ(Values("slReflexSetMarker", 0), (std::vector<int64_t>{8, 7}));

    state.flashIndicatorDriverControlled = false;
    Frame();
    CallLog().Clear();
    upscaler->OnWindowMessage(host::kMsgLeftButtonDown);
    EXPECT_EQ(CallLog().Count("slReflexSetMarker"), 0u) << "no flash without the driver's indicator";
}

TEST_F(StreamlineUpscalerTest, OptimalSettingsAnswerOnlyForTheSupportedQualities)
{
    Install();
    device->SetAppliedUpscalerKind(2);
    UpscalerOptimalSettings settings;
    EXPECT_FALSE(device->GetUpscalerSettings(&settings, 1, 1920, 1080)) << "ultra quality is outside mask 0x3D";
    ASSERT_TRUE(device->GetUpscalerSettings(&settings, 2, 1920, 1080));
    EXPECT_EQ(settings.renderWidth, 1280);
    EXPECT_EQ(settings.maximumWidth, 1920);
    EXPECT_EQ(CallLog().CallsOf("slDLSSGetOptimalSettings").back().values[0], 3) << "quality asks maximum quality";
    StreamlineFake().failOptimalSettings = true;
    EXPECT_FALSE(device->GetUpscalerSettings(&settings, 2, 1920, 1080));
}

TEST_F(StreamlineUpscalerTest, EvaluationTagsTheFramesResourcesAndScalesIntoTheOutput)
{
    StreamlineUpscaler* upscaler = Install();
    GpuDevice::UpscalerChoice& choice = device->GetUpscalerChoice();
    choice.selectedKind = 2;
    choice.outputWidth = 8;
    choice.outputHeight = 8;
    Frame();
    host::gpu::Resource* color = Texture(8, 8, true);
    host::gpu::Resource* depth = Texture(8, 8, false);
    host::gpu::Resource* motion = Texture(8, 8, false);
    host::gpu::Resource* output = Texture(8, 8, false);
    UpscaleRenderParameters parameters = Parameters(4, 4);
    parameters.motionVectorScale[0] = 0.5f;
    parameters.reset = 1;
    UpscaleInputs inputs;
    inputs.commandList = List();
    inputs.settings = &upscaler->AppliedSettings();
    inputs.output = output;
    inputs.color = color;
    inputs.depth = depth;
    inputs.motionVectors = motion;
    inputs.renderParameters = &parameters;
    ASSERT_TRUE(upscaler->Evaluate(inputs));
    Run();

    const sl::Constants& constants = StreamlineFake().constants;
    EXPECT_FLOAT_EQ(constants.motionVectorScale[0], 1.0f) << "scaled by output / render";
    EXPECT_FLOAT_EQ(constants.motionVectorScale[1], 2.0f);
    EXPECT_TRUE(std::isinf(constants.farPlane)) << "settings flag 0x02";
    EXPECT_TRUE(constants.depthInverted);
    EXPECT_TRUE(constants.reset);
    ASSERT_EQ(StreamlineFake().tags.size(), 6u);
    const uint32_t types[6] = {4, 3, 1, 0, 36, 37};
    for (uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(StreamlineFake().tags[i].bufferType, types[i]);
        EXPECT_EQ(StreamlineFake().tags[i].lifetime, 1u);
    }
    EXPECT_EQ(StreamlineFake().tags[4].resource, nullptr) << "absent optional inputs are tagged as none";
    EXPECT_EQ(CallLog().CallsOf("slEvaluateFeature").at(0).values[1], upscaler->CurrentFrameToken());
    // The 4 x 4 render area (0 .. 33) spread over 8 x 8.
    EXPECT_FLOAT_EQ(Texel(output, 0, 0), 0.0f);
    EXPECT_FLOAT_EQ(Texel(output, 7, 7), 33.0f);

    uint32_t state = 0;
    EXPECT_TRUE(upscaler->PrepareHudlessColor(color, &state));
    EXPECT_EQ(state, 0xC0u);
}

}  // namespace

// The upscale packet on a started device: the built-in scaling pass draws the output from the
// colour input, a slot's upscaler object is evaluated with the frame's native resources.
#include "gpu/GpuDevice.h"
#include "gpu/GpuTextureCreation.h"
#include "gpu/GpuTextureImpl.h"
#include "gpu/Upscaler.h"
#include "gpu/commands/GpuCommandList.h"
#include "gpu/commands/GpuPackets.h"
#include "gpu/object/GpuResource.h"
#include "render/commands/tests/RecordingDeviceTest.h"
#include "host/gpu/Device.h"
#include "host/gpu/Resource.h"
#include "host/gpu/TexelAccess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace upscale_pass_test {

constexpr GpuFormat kRgba8 = 660560;

// Counts its evaluations and keeps what the last one was given.
class EvaluatingUpscaler : public Upscaler {
public:
    using Upscaler::Upscaler;
    bool Evaluate(const UpscaleInputs& inputs) override
    {
        ++evaluations;
        output = inputs.output;
        colour = inputs.color;
        std::memcpy(&parameters, inputs.renderParameters, sizeof(parameters));
        return true;
    }
    int evaluations = 0;
    void* output = nullptr;
    void* colour = nullptr;
    UpscaleRenderParameters parameters{};
};

// Finishes its external step by answering a resource of its own.
class FinishingUpscaler : public Upscaler {
public:
    using Upscaler::Upscaler;
    void* FinishExternal(void* commandList) override
    {
        ++finishes;
        list = commandList;
        return output;
    }
    int finishes = 0;
    void* list = nullptr;
    void* output = nullptr;
};

class UpscalePassTest : public RecordingDeviceTest {
protected:
    GpuResource* Texture(uint16_t width, uint16_t height, uint8_t bind)
    {
        GpuTexture2DDesc desc;
        desc.width = width;
        desc.height = height;
        desc.format = kRgba8;
        desc.bindFlags = bind;
        GpuResource* texture = CreateGpuTexture(desc);
        if (texture != nullptr)
            kept.push_back(texture);
        return texture;
    }
    static host::gpu::Resource* NativeOf(const GpuResource* texture)
    {
        return static_cast<const GpuTextureImpl*>(texture->Implementation())->NativeResource(0);
    }
    // One frame with an upscale packet from `colour` into `output`, and two more to run it.
    void UpscaleFrame(const GpuResource* output, const GpuResource* colour, int32_t renderWidth, int32_t renderHeight)
    {
        device->BeginFrame();
        GpuCommandList* recorder = device->GetRecorder(0);
        auto* packet = static_cast<UpscalePacket*>(
            recorder->AllocatePacket(PacketTypeNumber(GpuPacketType::kUpscale), sizeof(UpscalePacket)));
        ASSERT_NE(packet, nullptr);
        std::memset(reinterpret_cast<uint8_t*>(packet) + 4, 0, sizeof(UpscalePacket) - 4);
        packet->resources[0] = output->Implementation();
        packet->resources[1] = colour->Implementation();
        UpscaleRenderParameters parameters{};
        parameters.renderWidth = renderWidth;
        parameters.renderHeight = renderHeight;
        parameters.jitterOffset[0] = parameters.jitterOffset[1] = 0.5f;
        std::memcpy(packet->parameters, &parameters, sizeof(parameters));
        ASSERT_NE(recorder->PushPacket(packet), nullptr);
        device->MidFrame();
        device->EndFrame();
        Frame();
        Frame();
    }
};

TEST_F(UpscalePassTest, TheBuiltInPassScalesTheColourInputToTheOutputSize)
{
    GpuResource* colour = Texture(8, 8, kGpuBindShaderResource);
    GpuResource* output = Texture(16, 16, kGpuBindShaderResource | kGpuBindUnorderedAccess);
    ASSERT_NE(colour, nullptr);
    ASSERT_NE(output, nullptr);
    const host::gpu::TexelSurface source = host::gpu::SurfaceOf(NativeOf(colour), 0, 0);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x) {
            const float texel[4] = {0.2f, 0.4f, 0.6f, 1.0f};
            source.Store(x, y, texel);
        }
    GpuDevice::UpscalerChoice& choice = device->GetUpscalerChoice();
    choice.selectedKind = 1;
    choice.outputWidth = 16;
    choice.outputHeight = 16;
    Frame();
    ASSERT_EQ(device->AppliedUpscalerKind(), 1u);
    Trace().Clear();

    UpscaleFrame(output, colour, 8, 8);
    EXPECT_EQ(device->GetNativeDevice()->GetValidator().ErrorCount(), 0u);
    EXPECT_EQ(Trace().Dispatches(), 1u);
    const host::gpu::TexelSurface target = host::gpu::SurfaceOf(NativeOf(output), 0, 0);
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x) {
            float texel[4] = {};
            target.Load(x, y, texel);
            ASSERT_NEAR(texel[0], 0.2f, 1.0f / 255) << x << ", " << y;
            ASSERT_NEAR(texel[2], 0.6f, 1.0f / 255) << x << ", " << y;
        }
}

TEST_F(UpscalePassTest, ASlotsUpscalerIsEvaluatedWithTheFramesNativeResources)
{
    GpuResource* colour = Texture(8, 8, kGpuBindShaderResource);
    GpuResource* output = Texture(16, 16, kGpuBindShaderResource | kGpuBindUnorderedAccess);
    auto* upscaler = new EvaluatingUpscaler(5, Upscaler::kCapabilityUpscaling);
    device->SetUpscaler(5, std::unique_ptr<Upscaler>(upscaler));
    device->GetUpscalerChoice().selectedKind = 5;
    Frame();
    Trace().Clear();

    UpscaleFrame(output, colour, 12, 10);
    EXPECT_EQ(device->GetNativeDevice()->GetValidator().ErrorCount(), 0u);
    EXPECT_EQ(upscaler->evaluations, 1);
    EXPECT_EQ(upscaler->output, NativeOf(output));
    EXPECT_EQ(upscaler->colour, NativeOf(colour));
    EXPECT_EQ(upscaler->parameters.renderWidth, 12);
    EXPECT_EQ(upscaler->parameters.renderHeight, 10);
    EXPECT_EQ(Trace().Dispatches(), 0u);
    device->DestroyUpscaler(5);
}

TEST_F(UpscalePassTest, TheExternalStepCopiesTheUpscalersOutputIntoTheTarget)
{
    GpuResource* target = Texture(16, 16, kGpuBindShaderResource);
    GpuResource* other = Texture(8, 8, kGpuBindShaderResource);
    ASSERT_NE(target, nullptr);
    // The upscaler's own output, like the target and filled with one colour.
    host::gpu::ResourceDesc desc = NativeOf(target)->GetDesc();
    host::gpu::Resource* output = nullptr;
    ASSERT_EQ(device->GetNativeDevice()->CreateCommittedResource(host::gpu::HeapType::kDefault, desc,
                                                                 host::gpu::kStateCommon, nullptr, &output),
              host::gpu::kOk);
    const host::gpu::TexelSurface surface = host::gpu::SurfaceOf(output, 0, 0);
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x) {
            const float texel[4] = {1.0f, 0.0f, 1.0f, 1.0f};
            surface.Store(x, y, texel);
        }
    auto* upscaler = new FinishingUpscaler(5, Upscaler::kCapabilityUpscaling);
    device->SetUpscaler(5, std::unique_ptr<Upscaler>(upscaler));
    device->GetUpscalerChoice().selectedKind = 5;
    Frame();

    // Packets of one frame are translated in the next.
    const auto externalFrame = [&](const GpuResource* into) {
        device->BeginFrame();
        GpuCommandList* recorder = device->GetRecorder(0);
        auto* packet = static_cast<UpscaleExternalPacket*>(recorder->AllocatePacket(
            PacketTypeNumber(GpuPacketType::kUpscaleExternal), sizeof(UpscaleExternalPacket)));
        ASSERT_NE(packet, nullptr);
        std::memset(reinterpret_cast<uint8_t*>(packet) + 4, 0, sizeof(UpscaleExternalPacket) - 4);
        packet->resource = into->Implementation();
        ASSERT_NE(recorder->PushPacket(packet), nullptr);
        device->MidFrame();
        device->EndFrame();
        Frame();
        device->WaitForIdle();
    };
    const auto targetTexel = [&] {
        float texel[4] = {};
        host::gpu::SurfaceOf(NativeOf(target), 0, 0).Load(5, 7, texel);
        return texel[0];
    };
    externalFrame(target);
    EXPECT_EQ(upscaler->finishes, 1);
    EXPECT_NE(upscaler->list, nullptr);
    EXPECT_EQ(targetTexel(), 0.0f) << "nothing to copy";

    upscaler->output = output;
    externalFrame(other);
    EXPECT_EQ(upscaler->finishes, 2);
    externalFrame(target);
    EXPECT_EQ(upscaler->finishes, 3);
    EXPECT_EQ(targetTexel(), 1.0f);
    float untouched[4] = {};
    host::gpu::SurfaceOf(NativeOf(other), 0, 0).Load(1, 1, untouched);
    EXPECT_EQ(untouched[0], 0.0f) << "a target of another size is left alone";
    EXPECT_EQ(device->GetNativeDevice()->GetValidator().ErrorCount(), 0u);
    device->DestroyUpscaler(5);
    output->Release();
}

}  // namespace upscale_pass_test

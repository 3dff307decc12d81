// Screenshots and read-backs through the device: requests become the frame's last packets, the
// render worker records the copies, and once the GPU has written them the files are written and
// the callbacks called.
#include "gpu/FramePacing.h"
#include "gpu/GameWindow.h"
#include "gpu/GpuBufferImpl.h"
#include "gpu/GpuDevice.h"
#include "gpu/GpuResourceCreation.h"
#include "gpu/GpuTextureCreation.h"
#include "gpu/GpuTextureImpl.h"
#include "gpu/GpuView.h"
#include "gpu/capture/CaptureResults.h"
#include "gpu/commands/GpuCommandList.h"
#include "gpu/commands/GpuPackets.h"
#include "gpu/format/GpuFormat.h"
#include "gpu/object/GpuResource.h"
#include "gpu/tests/GpuDeviceFixture.h"
#include "platform/jobs/JobWorkerPool.h"
#include "host/clock/HostClock.h"
#include "host/gpu/Device.h"
#include "host/gpu/Present.h"
#include "host/gpu/Resource.h"
#include "host/gpu/Validator.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

class NoWaitClock final : public FrameLimiterClock {
public:
    int64_t Now() override { return ++now; }
    void SleepMilliseconds(uint32_t) override {}
    void Yield() override {}
    int64_t now = 0;
};

// What a request was called back with.
struct Completion {
    std::atomic<int> calls{0};
    Result result = 1;
    std::string path;

    ReadbackCallback Callback()
    {
        return Callable<void(Result, const char*)>::FromFunctor([this](Result code, const char* file) {
            ++calls;
            result = code;
            path = file;
        });
    }
};

class GpuReadbackTest : public GpuDeviceFixture {
protected:
    void SetUp() override
    {
        host::InstallManualClock(10'000'000);
        host::gpu::ResetPresentRecord();
        m_folder = std::filesystem::temp_directory_path() /
                   ("torvale_readback_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_folder);
        GpuDeviceFixture::SetUp();
        device->SetFrameLimiterClock(&clock);
        GpuDeviceDesc description;
        description.width = 8;
        description.height = 4;
        description.windowStyle &= ~kWindowStyleVisible;
        ASSERT_EQ(device->Initialize(description), 0);
    }
    void TearDown() override
    {
        GpuDeviceFixture::TearDown();
        host::RemoveManualClock();
        std::filesystem::remove_all(m_folder);
    }
    void Frame()
    {
        device->BeginFrame();
        device->MidFrame();
        device->EndFrame();
    }
    // Runs frames until every completion was called (at most 200, a millisecond apart for the
    // file jobs on other threads).
    void RunUntil(std::initializer_list<const Completion*> completions)
    {
        for (int frame = 0; frame < 200; ++frame) {
            bool all = true;
            for (const Completion* completion : completions)
                all = all && completion->calls > 0;
            if (all)
                return;
            Frame();
            if (frame >= 10)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    std::string PathOf(const char* name) const { return (m_folder / name).string(); }
    static std::vector<uint8_t> ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The scene target's texels: texel (x, y) = {x * 30, y * 60, 200, 255}.
    host::gpu::Resource* PaintScene()
    {
        GameWindow* window = device->GetMainWindow();
        host::gpu::Resource* scene =
            static_cast<const GpuTextureImpl*>(window->SceneView(0)->Resource()->Implementation())->NativeResource(0);
        const host::gpu::SubresourceLayout& layout = scene->Layout(0);
        for (uint32_t y = 0; y < layout.height; ++y)
            for (uint32_t x = 0; x < layout.width; ++x) {
                const uint8_t texel[4] = {static_cast<uint8_t>(x * 30), static_cast<uint8_t>(y * 60), 200, 255};
                std::memcpy(scene->Bytes() + layout.offset + uint64_t{y} * layout.rowPitch + 4 * x, texel, 4);
            }
        return scene;
    }

    NoWaitClock clock;
    std::filesystem::path m_folder;
};

uint32_t Read32(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

TEST_F(GpuReadbackTest, AScreenshotOfTheSceneIsWrittenAsATopDownBmp)
{
    // The file is written on the background pool.
    JobWorkerPool pool;
    ASSERT_TRUE(pool.Start(0, 2, 2));
    device->SetBackgroundJobPool(&pool);
    PaintScene();
    Frame();
    Completion done;
    const std::string path = PathOf("shot.bmp");
    ASSERT_TRUE(device->RequestScreenshot(ImageEncoderSettings::Create(ImageEncoderSettings::kBmp), path.c_str(),
                                          done.Callback()));
    // One screenshot waits at a time.
    Completion refused;
    EXPECT_FALSE(device->RequestScreenshot(ImageEncoderSettings::Create(ImageEncoderSettings::kBmp), path.c_str(),
                                           refused.Callback()));
    RunUntil({&done});
    ASSERT_EQ(done.calls, 1);
    EXPECT_EQ(done.result, kResultOk);
    EXPECT_EQ(done.path, path);
    const std::vector<uint8_t> file = ReadFile(path);
    // 8 x 4 at 24 bits: rows of 24 bytes.
    ASSERT_EQ(file.size(), 54u + 24u * 4u);
    EXPECT_EQ(static_cast<int32_t>(Read32(file, 22)), -4);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 8; ++x) {
            const uint8_t* pixel = file.data() + 54 + y * 24 + x * 3;
            EXPECT_EQ(pixel[0], 200) << x << "," << y;  // blue
            EXPECT_EQ(pixel[1], y * 60) << x << "," << y;
            EXPECT_EQ(pixel[2], x * 30) << x << "," << y;
        }
    EXPECT_EQ(refused.calls, 0);
    EXPECT_EQ(device->GetNativeDevice()->GetValidator().ErrorCount(), 0u);
    device->Shutdown();
    pool.Stop();
}

TEST_F(GpuReadbackTest, ReadbacksAndTheScreenshotComeAfterEveryOtherPacketOfTheFrame)
{
    GpuBufferDesc bufferDesc;
    bufferDesc.size = 64;
    bufferDesc.bindFlags = kGpuBindVertexBuffer;
    GpuResource* buffer = CreateGpuVertexBuffer(bufferDesc, 0);
    ASSERT_NE(buffer, nullptr);
    GpuTexture2DDesc textureDesc;
    textureDesc.width = 8;
    textureDesc.height = 1;
    textureDesc.mipCount = 2;
    textureDesc.format = kGpuFormatR8G8B8A8Unorm;
    textureDesc.bindFlags = kGpuBindShaderResource;
    GpuResource* texture = CreateGpuTexture(textureDesc);
    ASSERT_NE(texture, nullptr);
    Frame();
    host::gpu::Resource* nativeBuffer = static_cast<GpuBufferImpl*>(buffer->Implementation())->NativeResource(0);
    for (uint32_t i = 0; i < 64; ++i)
        nativeBuffer->Bytes()[i] = static_cast<uint8_t>(i * 3 + 1);
    host::gpu::Resource* nativeTexture = static_cast<GpuTextureImpl*>(texture->Implementation())->NativeResource(0);
    for (uint32_t mip = 0; mip < 2; ++mip) {
        const host::gpu::SubresourceLayout& layout = nativeTexture->Layout(mip);
        for (uint32_t i = 0; i < layout.rowBytes; ++i)
            nativeTexture->Bytes()[layout.offset + i] = static_cast<uint8_t>(mip * 100 + i);
    }

    device->BeginFrame();
    GpuCommandList* recorder = device->GetRecorder(0);
    recorder->SetSortKey(~uint64_t{0} - 1);
    void* split = recorder->AllocatePacket(PacketTypeNumber(GpuPacketType::kSplitPoint), 8);
    ASSERT_NE(split, nullptr);
    ASSERT_NE(recorder->PushPacket(split), nullptr);
    Completion shot;
    Completion bufferDone;
    Completion textureDone;
    const std::string shotPath = PathOf("shot.png");
    const std::string bufferPath = PathOf("buffer.bin");
    const std::string texturePath = PathOf("texture.dds");
    ASSERT_TRUE(device->RequestScreenshot(ImageEncoderSettings::Create(ImageEncoderSettings::kPng), shotPath.c_str(),
                                          shot.Callback()));
    ASSERT_TRUE(device->RequestReadback(buffer, ImageEncoderSettings::Create(ImageEncoderSettings::kBmp),
                                        bufferPath.c_str(), bufferDone.Callback()));
    ASSERT_TRUE(device->RequestReadback(texture, ImageEncoderSettings::Create(ImageEncoderSettings::kDds),
                                        texturePath.c_str(), textureDone.Callback()));
    device->MidFrame();
    device->EndFrame();
    const PacketEntry* entries = device->GetMergedList();
    std::vector<uint32_t> types;
    for (uint32_t i = 0; i < device->GetMergedCount(); ++i)
        if (entries[i].packet != nullptr) {
            uint32_t type = 0;
            std::memcpy(&type, entries[i].packet, 4);
            types.push_back(type);
        }
    EXPECT_EQ(types, (std::vector<uint32_t>{37, 27, 28, 29}));

    RunUntil({&shot, &bufferDone, &textureDone});
    EXPECT_EQ(shot.result, kResultOk);
    EXPECT_EQ(bufferDone.result, kResultOk);
    EXPECT_EQ(textureDone.result, kResultOk);
    const std::vector<uint8_t> bytes = ReadFile(bufferPath);
    ASSERT_EQ(bytes.size(), 64u);
    for (uint32_t i = 0; i < 64; ++i)
        EXPECT_EQ(bytes[i], static_cast<uint8_t>(i * 3 + 1)) << i;
    // The DDS file: magic, header, DX10 extension or not, then both mips packed (8 and 4 texels),
    // although the GPU placed the second mip on its own 512-byte boundary.
    const std::vector<uint8_t> dds = ReadFile(texturePath);
    ASSERT_GE(dds.size(), 128u);
    const size_t header = dds.size() - (32u + 16u);
    ASSERT_TRUE(header == 128u || header == 148u) << dds.size();
    for (uint32_t i = 0; i < 32; ++i)
        EXPECT_EQ(dds[header + i], static_cast<uint8_t>(i)) << i;
    for (uint32_t i = 0; i < 16; ++i)
        EXPECT_EQ(dds[header + 32 + i], static_cast<uint8_t>(100 + i)) << i;
    const std::vector<uint8_t> png = ReadFile(shotPath);
    ASSERT_GE(png.size(), 8u);
    EXPECT_EQ(std::memcmp(png.data(), "\x89PNG", 4), 0);
    EXPECT_EQ(device->GetNativeDevice()->GetValidator().ErrorCount(), 0u);
    buffer->Release();
    texture->Release();
}

TEST_F(GpuReadbackTest, AFileThatCannotBeOpenedIsCalledBackWithItsCode)
{
    Frame();
    Completion done;
    const std::string path = PathOf("missing/folder/shot.jpg");
    ASSERT_TRUE(device->RequestScreenshot(ImageEncoderSettings::Create(ImageEncoderSettings::kJpeg), path.c_str(),
                                          done.Callback()));
    RunUntil({&done});
    ASSERT_EQ(done.calls, 1);
    EXPECT_EQ(done.result, kResultCaptureFileNotOpened);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(GpuReadbackTest, ACaptureThatCannotBeMadeIsCalledBackAtOnce)
{
    Frame();
    Completion done;
    ImageEncoderSettings unknown = ImageEncoderSettings::Create(ImageEncoderSettings::kPng);
    unknown.kind = 4;  // no encoder of this kind
    const std::string path = PathOf("shot.xyz");
    ASSERT_TRUE(device->RequestScreenshot(unknown, path.c_str(), done.Callback()));
    RunUntil({&done});
    ASSERT_EQ(done.calls, 1);
    EXPECT_EQ(done.result, kResultCaptureFailed);
    EXPECT_EQ(done.path, path);
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace

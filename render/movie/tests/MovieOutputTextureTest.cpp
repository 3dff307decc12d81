#include "render/movie/MoviePlayer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "gpu/GpuDevice.h"
#include "gpu/GpuDeviceDesc.h"
#include "gpu/GpuTextureImpl.h"
#include "gpu/GpuView.h"
#include "gpu/object/GpuResource.h"
#include "host/gpu/Device.h"
#include "host/video/VideoDecoder.h"
#include "render/Renderer.h"
#include "render/movie/MovieRegistry.h"
#include "tools/video/MovieWriter.h"

namespace {

// A movie file and a running GPU device (the software device), so that output textures exist.
class MovieOutputTextureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host::StartVideoSupport();
        folder = std::filesystem::temp_directory_path() / ("torvale-movie-output-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        movie = (folder / "clip.avi").string();
        ASSERT_TRUE(WriteTestMovie(movie, 48, 32, 6, 30));
        device = GpuDevice::Create();
        ASSERT_NE(device, nullptr);
        ASSERT_GE(device->Initialize(GpuDeviceDesc()), 0);
        deviceObjects = device->GetNativeDevice()->LiveObjectCount();
    }
    void TearDown() override
    {
        EXPECT_EQ(device->GetNativeDevice()->LiveObjectCount(), deviceObjects) << "every texture went";
        device->Shutdown();
        device->ReleaseNativeDevice();
        GpuDevice::Destroy();
        std::filesystem::remove_all(folder);
    }

    static uint32_t FormatOf(const GpuResource* texture)
    {
        return static_cast<const GpuTextureImpl*>(texture->Implementation())->Desc().format;
    }

    std::filesystem::path folder;
    std::string movie;
    GpuDevice* device = nullptr;
    uint32_t deviceObjects = 0;
};

}  // namespace

TEST_F(MovieOutputTextureTest, AReadyMovieHasItsTextureAndThreeViews)
{
    MoviePlayer player;
    ASSERT_TRUE(player.Create(true));
    ASSERT_EQ(player.Open(movie.c_str()), 0);
    ASSERT_EQ(player.Update(), 0);
    ASSERT_EQ(player.GetState(), MoviePlayer::kStateReady);
    GpuResource* texture = player.GetOutputTexture();
    ASSERT_NE(texture, nullptr);
    const GpuTexture2DDesc& desc = static_cast<const GpuTextureImpl*>(texture->Implementation())->Desc();
    EXPECT_EQ(desc.width, 48);
    EXPECT_EQ(desc.height, 32);
    EXPECT_EQ(desc.mipCount, 1);
    EXPECT_EQ(desc.format, 660560u);
    ASSERT_NE(player.GetShaderResourceView(), nullptr);
    ASSERT_NE(player.GetRenderTargetView(), nullptr);
    ASSERT_NE(player.GetUnorderedAccessView(), nullptr);
    EXPECT_EQ(player.GetShaderResourceView()->ViewKind(), GpuViewKind::kShaderResource);
    EXPECT_EQ(player.GetUnorderedAccessView()->Texture(), texture);

    // Playing hands out the frames; closing lets the texture go.
    ASSERT_EQ(player.PlayFrom(0.0), 0);
    ASSERT_EQ(player.Update(), 0);
    ASSERT_NE(player.GetFrameSet().picture, nullptr);
    player.Close();
    EXPECT_EQ(player.GetOutputTexture(), nullptr);
    EXPECT_EQ(player.GetShaderResourceView(), nullptr);
    EXPECT_EQ(player.GetFrameSet().picture, nullptr);
}

TEST_F(MovieOutputTextureTest, ThePixelFormatChoosesTheTextureFormat)
{
    MoviePlayer player;
    ASSERT_TRUE(player.Create(true));
    ASSERT_EQ(player.CreateOutputTexture({16, 8, 1}), 0);
    ASSERT_NE(player.GetOutputTexture(), nullptr);
    EXPECT_EQ(FormatOf(player.GetOutputTexture()), 812128u);
    ASSERT_EQ(player.CreateOutputTexture({16, 8, 2}), 0);
    EXPECT_EQ(FormatOf(player.GetOutputTexture()), 660560u);

    // Another format, or a size the GPU layer cannot hold, leaves the player without a texture
    // (the earlier one released).
    const MovieVideoInfo refused[] = {{16, 8, 3}, {16, 8, 0}, {0, 8, 2}, {70000, 8, 2}, {16, -1, 2}};
    for (const MovieVideoInfo& info : refused) {
        ASSERT_EQ(player.CreateOutputTexture({16, 8, 2}), 0);
        EXPECT_EQ(player.CreateOutputTexture(info), kResultMovieNoOutput);
        EXPECT_EQ(player.GetOutputTexture(), nullptr);
        EXPECT_EQ(player.GetShaderResourceView(), nullptr);
        EXPECT_EQ(player.GetRenderTargetView(), nullptr);
        EXPECT_EQ(player.GetUnorderedAccessView(), nullptr);
    }
}

TEST_F(MovieOutputTextureTest, TheRenderHookConvertsReadyPlayersAndDrawsTheDrawingOnes)
{
    g_movieRegistry = CreateWorldObject<MovieRegistry>();
    ASSERT_NE(g_movieRegistry, nullptr);
    EXPECT_FALSE(g_movieRegistry->RegisterRenderHook()) << "no renderer yet";
    Renderer* renderer = Renderer::Create();
    ASSERT_NE(renderer, nullptr);
    ASSERT_TRUE(g_movieRegistry->RegisterRenderHook());
    EXPECT_EQ(renderer->FrameHookCount(), 1u);

    // Drawing and ready; drawing without a texture (format 3); converted only; still idle.
    MoviePlayer drawing, withoutTexture, convertedOnly, idle;
    for (MoviePlayer* player : {&drawing, &withoutTexture, &convertedOnly, &idle})
        ASSERT_TRUE(player->Create(player != &convertedOnly));
    for (MoviePlayer* player : {&drawing, &withoutTexture, &convertedOnly}) {
        ASSERT_EQ(player->Open(movie.c_str()), 0);
        ASSERT_EQ(player->Update(), 0);
        ASSERT_EQ(player->PlayFrom(0.0), 0);
        ASSERT_EQ(player->Update(), 0);
        ASSERT_NE(player->GetFrameSet().picture, nullptr);
        ASSERT_TRUE(g_movieRegistry->Add(player));
    }
    ASSERT_TRUE(g_movieRegistry->Add(&idle));
    EXPECT_EQ(withoutTexture.CreateOutputTexture({48, 32, 3}), kResultMovieNoOutput);

    // Without a current view nothing is handed over.
    renderer->RunFrameHooks();
    EXPECT_TRUE(renderer->GetVideoConversions().empty());

    const uint8_t view = renderer->AddView(1280, 720);
    renderer->SetCurrentViewIndex(view);
    renderer->RunFrameHooks();
    ASSERT_EQ(renderer->GetVideoConversions().size(), 2u);
    EXPECT_EQ(renderer->GetVideoConversions()[0].unorderedAccessView, drawing.GetUnorderedAccessView());
    EXPECT_EQ(renderer->GetVideoConversions()[1].unorderedAccessView, convertedOnly.GetUnorderedAccessView());
    EXPECT_EQ(renderer->GetVideoConversions()[0].view, view);
    ASSERT_EQ(renderer->GetTextureDraws().size(), 1u);
    const RendererTextureDraw& draw = renderer->GetTextureDraws()[0];
    EXPECT_EQ(draw.shaderResourceView, drawing.GetShaderResourceView());
    EXPECT_EQ(draw.left, 0.0f);
    EXPECT_EQ(draw.top, 0.0f);
    EXPECT_EQ(draw.right, 1280.0f);
    EXPECT_EQ(draw.bottom, 720.0f);
    EXPECT_EQ(draw.opacity, 1.0f);
    renderer->ClearFrameWork();

    // Resuming a playing movie leaves it playing.
    g_movieRegistry->ResumeAll();
    EXPECT_EQ(drawing.GetState(), MoviePlayer::kStatePlaying);

    // The registry takes its hook with it.
    DestroyWorldObject(g_movieRegistry);
    EXPECT_EQ(renderer->FrameHookCount(), 0u);
    renderer->RunFrameHooks();
    EXPECT_TRUE(renderer->GetVideoConversions().empty());
    Renderer::Destroy();
}

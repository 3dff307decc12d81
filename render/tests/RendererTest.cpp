#include "render/Renderer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> g_rendererHookCalls;

void RecordHook(void* user)
{
    g_rendererHookCalls.push_back(*static_cast<int*>(user));
}

}  // namespace

TEST(RendererTest, HooksRunNewestFirstAndLeaveByInvokerAndUser)
{
    Renderer* renderer = Renderer::Create();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(Renderer::Create(), nullptr) << "one renderer";
    int first = 1;
    int second = 2;
    renderer->PushFrontFrameHook({&RecordHook, &first});
    renderer->PushFrontFrameHook({&RecordHook, &second});
    g_rendererHookCalls.clear();
    renderer->RunFrameHooks();
    EXPECT_EQ(g_rendererHookCalls, (std::vector<int>{2, 1}));
    EXPECT_TRUE(renderer->RemoveFrameHook({&RecordHook, &second}));
    EXPECT_FALSE(renderer->RemoveFrameHook({&RecordHook, &second}));
    g_rendererHookCalls.clear();
    renderer->RunFrameHooks();
    EXPECT_EQ(g_rendererHookCalls, std::vector<int>{1});
    Renderer::Destroy();
}

TEST(RendererTest, ViewsAndTheVideoPassRefusals)
{
    Renderer* renderer = Renderer::Create();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetCurrentViewIndex(), Renderer::kNoView);
    EXPECT_EQ(renderer->GetCurrentView(), nullptr);
    const uint8_t view = renderer->AddView(640, 360);
    ASSERT_NE(renderer->GetView(view), nullptr);
    uint32_t width = 0;
    uint32_t height = 0;
    renderer->GetView(view)->GetSize(&width, &height);
    EXPECT_EQ(width, 640u);
    EXPECT_EQ(height, 360u);

    host::VideoPicture picture;
    picture.timeMs = 0;
    const MovieFrameSet frames{&picture, 0};
    const MovieFrameSet empty{};
    const MovieVideoInfo info{16, 16, 2};
    auto* target = reinterpret_cast<GpuView*>(uintptr_t{0x100});
    EXPECT_FALSE(renderer->RunVideoPass(view, empty, info, 0, target));
    EXPECT_FALSE(renderer->RunVideoPass(view, frames, info, 0, nullptr));
    EXPECT_FALSE(renderer->RunVideoPass(view + 1, frames, info, 0, target));
    EXPECT_FALSE(renderer->RunVideoPass(view, frames, MovieVideoInfo{}, 0, target));
    EXPECT_TRUE(renderer->GetVideoConversions().empty());
    EXPECT_TRUE(renderer->RunVideoPass(view, frames, info, 0, target));
    ASSERT_EQ(renderer->GetVideoConversions().size(), 1u);
    renderer->ClearFrameWork();
    EXPECT_TRUE(renderer->GetVideoConversions().empty());
    Renderer::Destroy();
}

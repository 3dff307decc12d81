#include "render/tests/RendererFixture.h"

#include "gpu/GpuCallbackList.h"
#include "render/core/RenderSettings.h"
#include "render/core/RenderTaskDispatcher.h"

#include <algorithm>

namespace renderer_testing {
namespace {

class RendererStartupTest : public RendererFixture {};

TEST_F(RendererStartupTest, OneWorkerGivesGroupsOfOneAndTwoJobs)
{
    Start(1);
    ASSERT_TRUE(Initialize());
    const uint32_t expected[Renderer::kGroupCount] = {1, 2, 2, 2, 1, 1, 1, 1};
    for (uint32_t group = 0; group < Renderer::kGroupCount; ++group)
        EXPECT_EQ(renderer->GetGroupJobCount(group), expected[group]) << group;
    EXPECT_EQ(renderer->GetWorkerPool()->GetWorkerCount(), 1u);
    EXPECT_EQ(renderer->GetParticlePool()->TaskCount(), 2u) << "W + 1 tasks";
}

TEST_F(RendererStartupTest, TheVegetationViewsResetRunsFirstOnADeviceEventUntilShutdown)
{
    Start(1);
    // A listener that was there before the renderer.
    struct Seen {
        uint32_t resetsWhenCalled = ~0u;
    } seen;
    GpuCallbackList::Node* earlier = device->ResizeListeners().AddResize(
        [](void* user, void*, void*, void*, void*) {
            static_cast<Seen*>(user)->resetsWhenCalled = Renderer::Get()->GetVegetation().GetWorldViewResets();
        },
        &seen);
    const uint32_t listenersBefore = device->ResizeListeners().Count();
    ASSERT_TRUE(Initialize());
    EXPECT_EQ(device->ResizeListeners().Count(), listenersBefore + 1);
    device->ResizeListeners().RunResize(nullptr, nullptr, nullptr);
    EXPECT_EQ(renderer->GetVegetation().GetWorldViewResets(), 1u);
    EXPECT_EQ(seen.resetsWhenCalled, 1u) << "the renderer's listener runs before those added earlier";
    renderer->Shutdown();
    EXPECT_EQ(device->ResizeListeners().Count(), listenersBefore);
    device->ResizeListeners().Remove(earlier);
}

TEST_F(RendererStartupTest, TheGraphicsKindsAreRegisteredInOrderWithTheSettingsModelFactory)
{
    Start(2);
    Renderer::SetPassFactory(Renderer::kTaskDispatcherSlot, Renderer::DefaultPassFactory(Renderer::kTaskDispatcherSlot));
    static int made = 0;
    made = 0;
    RendererSettings settings = Renderer::DefaultSettings();
    settings.modelFactory = ResourceFactory::Make([](void*, void*) -> Resource* {
        ++made;
        return new Resource();
    });
    ASSERT_TRUE(renderer->Initialize(settings));
    const std::vector<std::string> kinds = resources->GetKindExtensions();
    const std::vector<std::string> expected = {"mdl", "tec", "tex", "vfxb", "panb", "tera", "mtl", "spd8", "gset",
                                               "shb", "gid", "gtex", "srope", "fnt", "ker", "atms", "gwb"};
    auto first = std::find(kinds.begin(), kinds.end(), "mdl");
    ASSERT_NE(first, kinds.end());
    EXPECT_EQ(std::vector<std::string>(first, first + 17), expected);
    Resource* model = resources->Load("model/a.mdl", HashResourcePath("model/a.mdl"), false);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(made, 1) << "the game's factory made the model";
    model->Release();
    EXPECT_EQ(renderer->GetGroupJobCount(Renderer::kObjectUpdateGroup), 3u);
    EXPECT_EQ(*renderer->GetTaskDispatcher()->GetSharedValue(), 200.0f);
    EXPECT_EQ(renderer->GetRenderSettings()->antiAliasingMode, 0u);
}

TEST_F(RendererStartupTest, ARefusedResourceFailsStartUpAndShutdownReleasesWhatExists)
{
    Start(1);
    // The device's own start-up objects that go in its first frames are not counted.
    const auto settle = [this] {
        for (int frame = 0; frame < 6; ++frame) {
            device->BeginFrame();
            device->MidFrame();
            device->EndFrame();
        }
    };
    settle();
    const uint32_t liveBefore = device->GetNativeDevice()->LiveObjectCount();
    Log().requestingSlot = 17;
    Log().requestedPath = "";  // the resource manager refuses an empty path
    EXPECT_FALSE(Initialize());
    renderer->Shutdown();
    renderer->Shutdown();  // a second shutdown finds nothing left
    for (uint32_t slot = 0; slot < Renderer::kPassCount; ++slot)
        EXPECT_EQ(renderer->GetPass(slot), nullptr);
    EXPECT_EQ(renderer->GetWorkerPool(), nullptr);
    Renderer::Destroy();
    renderer = nullptr;
    settle();
    EXPECT_EQ(device->GetNativeDevice()->LiveObjectCount(), liveBefore);
}

}  // namespace
}  // namespace renderer_testing

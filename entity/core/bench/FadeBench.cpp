// FadeComponent::UpdateFades plus MarkMoved over 2,560 registered dynamic components with nothing
// fading, against a plain loop reading the same 13 channel records of every component (the work
// the fade job cannot avoid), measured in the same run.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "entity/core/Entity.h"
#include "entity/core/FadeComponent.h"
#include "render/RenderScene.h"

namespace {

constexpr uint32_t kFadeComponents = 2560;

class BoundsItem final : public RenderItem {
public:
    BoundsItem()
    {
        SetBounds(BoundingSphere{Vector3{0, 1, 0}, 1.0f}, BoundingBox{Vector3{-1, 0, -1}, Vector3{1, 2, 1}});
    }
};

struct FadeSetup {
    FadeSetup()
    {
        for (uint32_t i = 0; i < kFadeComponents; ++i) {
            entities.push_back(std::make_unique<Entity>(EntityId(0x01000000u + i), 0x01000000u, nullptr));
            entities.back()->SetFlags(kEntityFlag4 | kEntityActive);
            components.push_back(std::make_unique<FadeComponent>());
            items.push_back(std::make_unique<BoundsItem>());
            FadeComponent* fade = components.back().get();
            fade->SetEntity(entities.back().get());
            fade->AddRenderItem(items.back().get(), nullptr);
            fade->RefreshBounds();
            fade->Register();
        }
    }
    ~FadeSetup()
    {
        for (size_t i = 0; i < components.size(); ++i) {
            components[i]->RemoveRenderItem(items[i].get());
            components[i]->Shutdown(entities[i].get());
        }
    }
    RenderScene scene;
    std::vector<std::unique_ptr<Entity>> entities;
    std::vector<std::unique_ptr<FadeComponent>> components;
    std::vector<std::unique_ptr<BoundsItem>> items;
};

FadeSetup& Setup()
{
    static FadeSetup setup;
    return setup;
}

void BM_FadeUpdateAndMarkMoved(benchmark::State& state)
{
    FadeSetup& setup = Setup();
    for (auto _ : state) {
        for (auto& fade : setup.components) {
            fade->MarkMoved(false);
        }
        for (auto& fade : setup.components) {
            fade->UpdateFades(1.0f / 60.0f, false);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FadeUpdateAndMarkMoved);

// The peer: read the 13 channel records of each component and keep the running ones' count.
void BM_PlainChannelLoop(benchmark::State& state)
{
    FadeSetup& setup = Setup();
    for (auto _ : state) {
        uint32_t running = 0;
        for (auto& fade : setup.components) {
            for (uint32_t c = 0; c < FadeComponent::kChannelCount; ++c) {
                const FadeChannel& channel = fade->GetChannel(c);
                running += channel.fade.duration > channel.fade.elapsed ? 1u : 0u;
            }
        }
        benchmark::DoNotOptimize(running);
    }
}
BENCHMARK(BM_PlainChannelLoop);

}  // namespace

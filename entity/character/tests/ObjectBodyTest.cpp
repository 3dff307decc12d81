#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "entity/character/BodyLayerSwitchComponent.h"
#include "entity/character/CharacterModelManagers.h"
#include "entity/character/tests/CharacterModelFixture.h"
#include "entity/core/ComponentPass.h"
#include "entity/core/CharacterStateComponent.h"
#include "entity/core/FadeComponent.h"
#include "game/jobs/GameJobSystem.h"
#include "game/jobs/JobTable.h"
#include "game/jobs/ParallelJob.h"
#include "world/PlacedObjectRegistry.h"

namespace {

using namespace character_model_test;

class ObjectBody : public CharacterModelFixture {
public:
    BodyLayerSwitchComponentManager& Bodies()
    {
        return *static_cast<BodyLayerSwitchComponentManager*>(
            manager->GetComponentManager(g_componentTypeIndex<BodyLayerSwitchComponent>));
    }
};

TEST_F(ObjectBody, ObjectsFadeInUnlessCreatedWithFlag0x100000)
{
    const struct {
        bool noFade;
        float alpha;
        float fadeSeconds;
    } cases[] = {{false, 0.0f, 0.25f}, {true, 1.0f, 0.0f}};
    for (const auto& c : cases) {
        EntityCreateInfo request = ObjectRequest();
        if (c.noFade) {
            request.creationFlags |= BodyLayerSwitchComponent::kCreateNoFadeIn;
        }
        Entity* entity = Build(request);
        ASSERT_NE(entity, nullptr);
        auto* body = entity->Get<BodyLayerSwitchComponent>();
        ASSERT_NE(body, nullptr);
        EXPECT_NE(body->GetObjectRow(), nullptr);
        EXPECT_TRUE(body->IsLayerOn()) << "layer 13 switched on before activation";
        EXPECT_EQ((body->flags & BodyLayerSwitchComponent::kFadeIn) == 0, c.noFade);
        const FadeChannel& channel = entity->Get<FadeComponent>()->GetChannel(1);
        EXPECT_FLOAT_EQ(channel.current, c.alpha) << c.noFade;
        EXPECT_FLOAT_EQ(channel.fade.duration, c.fadeSeconds) << c.noFade;
        EXPECT_EQ(entity->Get<CharacterStateComponent>()->GetFirstHandler(), &body->GetHandler());
    }
}

TEST_F(ObjectBody, ObjectsAreGroundedOncePerStage)
{
    Entity* loose = Build(ObjectRequest());
    ASSERT_NE(loose, nullptr);
    auto* body = loose->Get<BodyLayerSwitchComponent>();
    Bodies().GroundingPass();
    EXPECT_EQ(body->flags & (BodyLayerSwitchComponent::kGrounded | BodyLayerSwitchComponent::kStageActive), 0u)
        << "no stage: nothing is grounded";
    for (StageListener* listener : g_mapManager->GetListeners()) {
        listener->OnStageEntered();
    }
    ASSERT_TRUE(Bodies().IsStageActive());
    side.groundContacts = 1;
    Bodies().GroundingPass();
    EXPECT_EQ(body->flags & BodyLayerSwitchComponent::kGrounded, 0u) << "standing on something: not yet";
    EXPECT_NE(body->flags & BodyLayerSwitchComponent::kStageActive, 0u);
    side.groundContacts = 0;
    Bodies().GroundingPass();
    EXPECT_NE(body->flags & BodyLayerSwitchComponent::kGrounded, 0u);
    side.groundContacts = 1;
    Bodies().GroundingPass();
    EXPECT_NE(body->flags & BodyLayerSwitchComponent::kGrounded, 0u) << "once grounded it stays so";
    for (StageListener* listener : g_mapManager->GetListeners()) {
        listener->OnMapLoadStep15();
    }
    Bodies().GroundingPass();
    EXPECT_EQ(body->flags & BodyLayerSwitchComponent::kStageActive, 0u);
}

TEST_F(ObjectBody, AFixedPlacementIsNeverDropped)
{
    g_placedObjectRegistry = CreateWorldObject<PlacedObjectRegistry>();
    const struct {
        uint8_t fixed;
        uint8_t grounding;
        bool snapsWithContact;  // SnapToGround's answer while the body stands on something
    } cases[] = {{1, 1, true}, {0, 0, true}, {0, 1, false}};
    for (const auto& c : cases) {
        EntityCreateInfo request = ObjectRequest();
        request.layoutId = 300;
        PlacedObjectPart part;
        part.isObjectSpawn = true;
        part.objectSpawn = {c.fixed, c.grounding};
        g_placedObjectRegistry->SetMainPart(300, part);
        Entity* entity = Build(request);
        ASSERT_NE(entity, nullptr);
        side.groundContacts = 1;
        EXPECT_EQ(entity->Get<BodyLayerSwitchComponent>()->SnapToGround(), c.snapsWithContact)
            << int(c.fixed) << " " << int(c.grounding);
    }
    DestroyWorldObject(g_placedObjectRegistry);
    g_placedObjectRegistry = nullptr;
}

// The grounding pass through DispatchComponentPass processes every body exactly once, whether it
// is started on the main thread, by a frame job on the workers, or on a thread of its own.
class ObjectPass : public ObjectBody {
protected:
    void SetUp() override
    {
        ObjectBody::SetUp();
        jobs = new GameJobSystem();
        ASSERT_TRUE(jobs->Start(3));
        ASSERT_TRUE(JobTable::Create());
        for (StageListener* listener : g_mapManager->GetListeners()) {
            listener->OnStageEntered();
        }
        for (int i = 0; i < 40; ++i) {
            Entity* entity = Build(ObjectRequest());
            ASSERT_NE(entity, nullptr);
            bodies.push_back(entity->Get<BodyLayerSwitchComponent>());
        }
    }
    void TearDown() override
    {
        JobTable::Destroy();
        delete jobs;
        ObjectBody::TearDown();
    }
    // Each body's stage bit shows that it was processed; the grounded bit that it ran once only
    // matters with the stage byte, so both are cleared between passes.
    void Reset()
    {
        for (BodyLayerSwitchComponent* body : bodies) {
            body->flags &= ~(BodyLayerSwitchComponent::kGrounded | BodyLayerSwitchComponent::kStageActive);
        }
    }
    uint32_t CountProcessed() const
    {
        uint32_t count = 0;
        for (const BodyLayerSwitchComponent* body : bodies) {
            count += (body->flags & BodyLayerSwitchComponent::kStageActive) != 0 ? 1 : 0;
        }
        return count;
    }

    GameJobSystem* jobs = nullptr;
    std::vector<BodyLayerSwitchComponent*> bodies;
};

ObjectPass* g_objectPass = nullptr;
// Runs of each component (by list index) in the counting pass, and whether any ran on a thread
// other than the one that started the pass.
std::atomic<int> g_runs[64];

class CountingComponentCall final : public PostedCall {
public:
    void RunOne(void* const* slot) override
    {
        const int64_t index = static_cast<Component*>(*slot)->GetListIndex();
        if (index >= 0 && index < 64) {
            g_runs[index].fetch_add(1);
        }
    }
};

void ResetRuns()
{
    for (std::atomic<int>& runs : g_runs) {
        runs = 0;
    }
}

bool EachRanOnce(uint64_t count)
{
    for (uint64_t i = 0; i < 64; ++i) {
        if (g_runs[i].load() != (i < count ? 1 : 0)) {
            return false;
        }
    }
    return true;
}

// A frame job carries one posted call per run: the two passes are two jobs.
void GroundingJobBody(DeltaTimer&)
{
    g_objectPass->Bodies().GroundingPass();
}

void CountingJobBody(DeltaTimer&)
{
    DispatchComponentPass<CountingComponentCall>(g_objectPass->Bodies().GetLiveList());
}

TEST_F(ObjectPass, EveryComponentIsProcessedOnceOnAnyThread)
{
    ComponentList& live = Bodies().GetLiveList();
    Reset();
    ResetRuns();
    Bodies().GroundingPass();
    DispatchComponentPass<CountingComponentCall>(live);
    EXPECT_EQ(CountProcessed(), bodies.size()) << "main thread";
    EXPECT_TRUE(EachRanOnce(live.Size())) << "main thread";

    Reset();
    ResetRuns();
    std::thread foreign([&] {
        Bodies().GroundingPass();
        DispatchComponentPass<CountingComponentCall>(live);
    });
    foreign.join();
    EXPECT_EQ(CountProcessed(), bodies.size()) << "a foreign thread";
    EXPECT_TRUE(EachRanOnce(live.Size())) << "a foreign thread";

    Reset();
    ResetRuns();
    g_objectPass = this;
    DeltaTimer timer;
    timer.Start();
    const struct {
        uint32_t index;
        FrameDelegate::PlainFunction function;
    } passes[] = {{5, &GroundingJobBody}, {6, &CountingJobBody}};
    for (const auto& pass : passes) {
        ParallelJob* job = g_jobTable->CreateParallelJob(pass.index);
        ASSERT_NE(job, nullptr);
        FrameDelegate body;
        body.BindPlain(pass.function);
        ASSERT_TRUE(job->BindBody(body));
        job->SubmitFrame(timer);
        job->Wait();
        EXPECT_FALSE(job->HasPostedContext());
    }
    EXPECT_EQ(CountProcessed(), bodies.size()) << "a frame job";
    EXPECT_TRUE(EachRanOnce(live.Size())) << "a frame job";
}

}  // namespace

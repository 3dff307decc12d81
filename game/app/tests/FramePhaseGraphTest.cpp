#include <gtest/gtest.h>

#include <map>
#include <set>

#include "game/jobs/JobTable.h"
#include "game/jobs/JoinJob.h"
#include "game/loop/FrameSchedule.h"
#include "game/loop/FrameStepRegistry.h"
#include "game/app/GameLoop.h"

namespace {

// A built world: the job system with two game workers, the job table and the frame graph.
class BuiltGraph : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(loop.BuildWorldSystems(nullptr, 2)); }
    void TearDown() override { loop.Shutdown(); }

    struct Shape {
        int nodes = 0, calls = 0, submits = 0, joins = 0;
        std::map<DelegateForm, int> callForms;
        std::set<uint32_t> phasesWithNodes;
    };

    Shape Measure()
    {
        Shape shape;
        JobTable& table = *g_jobTable;
        std::set<const void*> parallel, join;
        for (uint32_t i = 0; i < JobTable::kEntryCount; ++i) {
            if (table.GetJob(i)) parallel.insert(table.GetJob(i));
            if (table.GetJoinJob(i)) join.insert(table.GetJoinJob(i));
        }
        for (uint32_t phase = 0; phase < FramePhaseSet::kPhaseCount; ++phase) {
            for (PhaseNode* node = loop.Phases().FirstNode(phase); node; node = node->Next()) {
                ++shape.nodes;
                shape.phasesWithNodes.insert(phase);
                const void* target = node->Delegate().Target();
                if (parallel.count(target)) {
                    ++shape.submits;
                } else if (join.count(target)) {
                    ++shape.joins;
                } else {
                    ++shape.calls;
                    ++shape.callForms[node->Delegate().Form()];
                }
            }
        }
        return shape;
    }

    GameLoop loop;
};

TEST_F(BuiltGraph, NodeCallSubmitAndJoinCounts)
{
    const Shape shape = Measure();
    EXPECT_EQ(shape.nodes, 278);
    EXPECT_EQ(shape.calls, 197);
    EXPECT_EQ(shape.submits, 50);
    EXPECT_EQ(shape.joins, 31);
    // Every call node has a bound delegate; which of the bindable forms each got is the
    // schedule's own choice and is not pinned here.
    EXPECT_EQ(shape.callForms.count(DelegateForm::kNone), 0u);
    EXPECT_EQ(shape.phasesWithNodes.size(), 258u);
    EXPECT_EQ(loop.Phases().Nodes().size(), 278u);

    // Phases 0 to 100 and these stay empty.
    std::set<uint32_t> empty;
    for (uint32_t p = 0; p <= 100; ++p) empty.insert(p);
    for (uint32_t p : {180u, 181u, 198u, 212u, 314u, 315u, 316u, 317u, 326u, 346u}) empty.insert(p);
    for (uint32_t p = 0; p < FramePhaseSet::kPhaseCount; ++p) {
        EXPECT_EQ(shape.phasesWithNodes.count(p) == 0, empty.count(p) == 1) << "phase " << p;
    }
}

TEST_F(BuiltGraph, TableJobIndicesAndPrerequisiteLinks)
{
    JobTable& table = *g_jobTable;
    int parallel = 0, join = 0, links = 0;
    std::set<uint32_t> emptyIndices;
    for (uint32_t i = 0; i < JobTable::kEntryCount; ++i) {
        if (ParallelJob* job = table.GetJob(i)) {
            ++parallel;
            links += static_cast<int>(job->GetPrerequisiteCount());
        } else if (JoinJob* j = table.GetJoinJob(i)) {
            ++join;
            links += static_cast<int>(j->GetPrerequisiteCount());
        } else {
            emptyIndices.insert(i);
        }
    }
    EXPECT_EQ(parallel, 51);
    EXPECT_EQ(join, 31);
    EXPECT_EQ(emptyIndices, (std::set<uint32_t>{15, 16, 27, 28, 77}));
    EXPECT_EQ(links, 67);

    // The late join of the next frame waits for fifteen jobs, the world step for three.
    EXPECT_EQ(table.GetJoinJob(50)->GetPrerequisiteCount(), 15u);
    EXPECT_EQ(table.GetJob(44)->GetPrerequisiteCount(), 3u);
    EXPECT_EQ(table.GetJob(40)->GetPrerequisiteCount(), 2u);
    // Job 44 waits for the finishing jobs of 43, 75 and 41; 75 has no Submit node of its own.
    EXPECT_EQ(table.GetJob(75)->FinishingJob()->GetDependentCount(), 2u);  // 44 and join 50
    // Everything others wait for is done after building, so the first frame's joins are ready.
    EXPECT_TRUE(table.GetJoinJob(50)->IsReady());
    EXPECT_TRUE(table.GetJob(44)->IsReady());
}

TEST_F(BuiltGraph, NodesOfOnePhaseKeepScheduleOrderAndMasks)
{
    // Phase 247: Join 3 | AiMovementSystem step 3 | Join 18 [ch 0,1; hold 0-8,11,15-16].
    PhaseNode* first = loop.Phases().FirstNode(247);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Delegate().Target(), g_jobTable->GetJoinJob(3));
    PhaseNode* second = first->Next();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->ChannelMask(), 0x3u);
    EXPECT_EQ(second->HoldMask(), 0x1FFu);
    PhaseNode* third = second->Next();
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->Delegate().Target(), g_jobTable->GetJoinJob(18));
    EXPECT_EQ(third->HoldMask(), 0x1FFu | (1u << 11) | (1u << 15) | (1u << 16));
    EXPECT_EQ(third->Next(), nullptr);

    // Phase 102: channels 0,1,5; hold 0-8,10-11; runs while held.
    PhaseNode* collision = loop.Phases().FirstNode(102);
    EXPECT_EQ(collision->ChannelMask(), 0x23u);
    EXPECT_EQ(collision->HoldMask(), 0xDFFu);
    EXPECT_TRUE(collision->RunsWhileHeld());
}

TEST_F(BuiltGraph, RefusalsOutOfRange)
{
    EXPECT_EQ(loop.AddPhaseNode(369), nullptr);
    EXPECT_NE(loop.AddPhaseNode(368), nullptr);
    EXPECT_EQ(g_jobTable->CreateParallelJob(87), nullptr);
    EXPECT_EQ(g_jobTable->CreateJoinJob(87), nullptr);
    EXPECT_EQ(g_jobTable->GetJob(87), nullptr);
    EXPECT_EQ(g_jobTable->GetJob(50), nullptr);  // a JoinJob is never returned
    EXPECT_EQ(g_jobTable->GetJob(15), nullptr);  // empty entry
    EXPECT_EQ(g_jobTable->FindJob(-1), nullptr);
    EXPECT_EQ(g_jobTable->FindJob(2), nullptr);  // past the two workers
    EXPECT_FALSE(JobTable::Create());            // one table only
}

TEST(PhaseNodeTest, BitSettersRefuseBitsOutOfRange)
{
    PhaseNode node;
    node.AddChannel(-1).AddChannels(0, 7).AddHoldFlags(0, 16);
    EXPECT_EQ(node.ChannelMask(), 0x81u);
    EXPECT_EQ(node.HoldMask(), 0x10001u);
    EXPECT_DEATH(node.AddChannel(8), "time-scale channel 8");
    EXPECT_DEATH(node.AddHoldFlags(3, 17, 4), "hold flag 17");
}

TEST(FrameScheduleTest, EveryStepIsBoundFromTheTableWithStandIns)
{
    // No system has registered anything: every call entry still gets a target of its form.
    ClearFrameStepRegistrations();
    for (DelegateForm form : {DelegateForm::kPlain, DelegateForm::kObjectFunction, DelegateForm::kMember}) {
        const FrameDelegate standIn = StandInFrameStep(form);
        EXPECT_TRUE(standIn.IsBound());
        EXPECT_EQ(standIn.Form(), form);
    }
    int hooked = 0;
    for (size_t i = 0; i < frame_schedule::EntryCount(); ++i) {
        const ScheduleEntry& e = frame_schedule::Entries()[i];
        if (e.kind == ScheduleNodeKind::kHookedJob) {
            ++hooked;
            EXPECT_EQ(e.job, 75);
        } else {
            EXPECT_GE(e.phase, 101);
            EXPECT_LE(e.phase, 368);
        }
        if (i > 0 && e.kind != ScheduleNodeKind::kHookedJob) {
            EXPECT_LE(frame_schedule::Entries()[i - 1].phase, e.phase) << "schedule out of phase order at " << i;
        }
    }
    EXPECT_EQ(hooked, 1);
}

}  // namespace

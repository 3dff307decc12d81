#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "entity/model/ModelSetNode.h"
#include "entity/model/MotionClockSystem.h"
#include "entity/model/ProceduralMotion.h"
#include "platform/core/DeltaTimer.h"
#include "platform/scene/tests/SceneTestFixture.h"
#include "render/Renderer.h"

namespace {

// A motion record of `size` bytes with its kind; fields are put by offset.
class Record {
public:
    Record(int32_t kind, size_t size) : bytes(size, 0) { Put(0, kind); }
    template <class T>
    Record& Put(size_t at, T value)
    {
        std::memcpy(bytes.data() + at, &value, sizeof(T));
        return *this;
    }
    Record& Byte(size_t at, uint8_t value)
    {
        bytes[at] = value;
        return *this;
    }
    const uint8_t* data() const { return bytes.data(); }
    std::vector<uint8_t> bytes;
};

// Kind 1: axis, amplitude, period in frames, following the shared clock unless told otherwise.
Record Oscillation(int32_t axis, float amplitude, uint32_t period, bool follow = true)
{
    Record r(1, 32);
    r.Put(4, axis).Put(8, amplitude).Put(12, period).Put(20, 1.0f).Byte(24, follow ? 1 : 0);
    return r;
}

Record Spin(int32_t axis, uint32_t period)
{
    Record r(2, 20);
    r.Put(4, axis).Put(12, period).Byte(16, 1);
    return r;
}

class ProceduralMotionTest : public SceneFixture {
protected:
    void TearDown() override
    {
        motions.clear();
        nodes.clear();
        records.clear();
        SceneFixture::TearDown();
    }

    struct MotionDeleter {
        void operator()(ProceduralMotion* motion) const
        {
            motion->~ProceduralMotion();
            ::operator delete(static_cast<void*>(motion), std::align_val_t(16));
        }
    };

    ProceduralMotion* Make(const Record& source)
    {
        // The motion reads its record in place, as it reads the model set's file.
        records.push_back(std::make_unique<Record>(source));
        const Record& record = *records.back();
        nodes.push_back(std::make_unique<ModelSetNode>(nullptr, 1));
        nodes.back()->EnsureMotionNode();
        void* memory = ::operator new(kMaxProceduralMotionSize, std::align_val_t(16));
        ProceduralMotion* motion = CreateProceduralMotion(record.data(), memory, nodes.back().get());
        if (motion == nullptr) {
            ::operator delete(memory, std::align_val_t(16));
            return nullptr;
        }
        motion->Randomize();
        motions.emplace_back(motion);
        return motion;
    }
    static const float* Position(const ProceduralMotion* motion) { return motion->GetTarget()->GetMotionNode()->GetPosition(); }
    static const float* Rotation(const ProceduralMotion* motion) { return motion->GetTarget()->GetMotionNode()->GetRotation(); }

    std::vector<std::unique_ptr<Record>> records;
    std::vector<std::unique_ptr<ModelSetNode>> nodes;
    std::vector<std::unique_ptr<ProceduralMotion, MotionDeleter>> motions;
};

TEST(EaseCurveTest, StrengthBlendsTheRampWithTheCubicEases)
{
    struct Case {
        float strength;
        float t;
        float expected;
    };
    const Case cases[] = {
        {0.0f, 0.25f, 0.25f},   {0.0f, 1.7f, 1.7f},     {1.0f, 0.25f, 0.0625f}, {1.0f, 0.75f, 0.9375f},
        {-1.0f, 0.25f, 0.4375f}, {-1.0f, 0.75f, 0.5625f}, {0.5f, 0.25f, 0.15625f}, {1.0f, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(EaseCurve(c.strength, c.t, 3.0f), c.expected, 1e-6f) << c.strength << " " << c.t;
    }
}

TEST_F(ProceduralMotionTest, OscillationMovesAlongItsAxisAndGoesBack)
{
    ProceduralMotion* alongY = Make(Oscillation(0, 2.0f, 30));
    ProceduralMotion* alongX = Make(Oscillation(1, 2.0f, 30));
    for (ProceduralMotion* motion : {alongY, alongX}) {
        motion->Run(0.25f, 0.0f);  // half way up: the centre
    }
    EXPECT_NEAR(Position(alongY)[1], 0.0f, 1e-6f);
    alongY->Run(0.25f, 0.25f);  // the top of the period, turning back
    alongX->Run(0.25f, 0.25f);
    EXPECT_NEAR(Position(alongY)[1], 1.0f, 1e-6f);
    EXPECT_NEAR(Position(alongY)[0], 0.0f, 1e-6f);
    EXPECT_NEAR(Position(alongX)[0], 1.0f, 1e-6f);
    alongY->Run(0.25f, 0.5f);  // three quarters: back at the centre
    EXPECT_NEAR(Position(alongY)[1], 0.0f, 1e-5f);

    Record once = Oscillation(0, 2.0f, 30);
    once.Byte(25, 1);
    ProceduralMotion* restarting = Make(once);
    restarting->Run(0.25f, 0.35f);  // 0.6 of the period: up again from the low end, not back down
    EXPECT_NEAR(Position(restarting)[1], -0.6f, 1e-5f);
}

TEST_F(ProceduralMotionTest, MotionsFollowingTheSharedClockStayInPhase)
{
    MotionClockSystem system;
    DeltaTimer frame;
    frame.delta = 7000;
    ProceduralMotion* first = Make(Oscillation(0, 3.0f, 45));
    system.AddMotion(first);
    for (int i = 0; i < 17; ++i) {
        system.UpdateMotions(frame);
    }
    ProceduralMotion* second = Make(Oscillation(0, 3.0f, 45));
    system.AddMotion(second);
    system.UpdateMotions(frame);
    EXPECT_FLOAT_EQ(Position(first)[1], Position(second)[1]);
    EXPECT_EQ(system.GetMotionCount(), 2u);
    system.RemoveMotion(first);
    system.RemoveMotion(second);
    EXPECT_EQ(system.GetMotionCount(), 0u);
}

TEST_F(ProceduralMotionTest, BatchedLoopingMotionsMoveAsTheyDoOnTheirOwn)
{
    // Each pair: one motion run by the clock system (in its batch once steady), one run by hand
    // with the same clock. Following the shared clock gives both the same phase.
    Record pulse(3, 32);
    pulse.Put(4, 2.0f).Put(8, 0.5f).Put(12, uint32_t{40}).Put(16, int32_t{1}).Put(20, 1.0f).Byte(24, 1).Put(28, -0.6f);
    Record eased = Oscillation(2, 1.5f, 50);
    eased.Put(16, int32_t{1}).Put(28, 0.8f);
    const Record sources[] = {Oscillation(0, 3.0f, 45), Oscillation(1, 2.0f, 31), eased, pulse};
    MotionClockSystem system;
    std::vector<std::pair<ProceduralMotion*, ProceduralMotion*>> pairs;
    for (const Record& source : sources) {
        pairs.emplace_back(Make(source), Make(source));
        system.AddMotion(pairs.back().first);
    }
    DeltaTimer frame;
    frame.delta = 7000;
    const float seconds = static_cast<float>(frame.DeltaSeconds());
    auto step = [&] {
        const float clock = system.GetSharedClock();
        system.UpdateMotions(frame);
        for (auto& [batched, alone] : pairs) {
            alone->Run(seconds, clock);
        }
    };
    auto expectSame = [&](const char* when) {
        for (auto& [batched, alone] : pairs) {
            const SceneNode* a = batched->GetTarget()->GetMotionNode();
            const SceneNode* b = alone->GetTarget()->GetMotionNode();
            for (int i = 0; i < 3; ++i) {
                EXPECT_FLOAT_EQ(a->GetPosition()[i], b->GetPosition()[i]) << when << " kind " << batched->GetKind();
            }
            EXPECT_FLOAT_EQ(a->GetScale(), b->GetScale()) << when << " kind " << batched->GetKind();
        }
    };
    for (int i = 0; i < 40; ++i) {
        step();
    }
    EXPECT_EQ(system.GetBatchedCount(), 4u);
    expectSame("in the batch");

    // A request takes the motion back with its phase; a steady one returns to the batch.
    pairs[0].first->Stop(0.5f);
    pairs[0].second->Stop(0.5f);
    pairs[1].first->BlendRate(2.0f, 0.3f);
    pairs[1].second->BlendRate(2.0f, 0.3f);
    EXPECT_EQ(system.GetBatchedCount(), 2u);
    EXPECT_EQ(system.GetMotionCount(), 4u);
    for (int i = 0; i < 30; ++i) {
        step();
    }
    expectSame("after the requests");
    EXPECT_EQ(pairs[0].first->GetState(), ProceduralMotion::kStopped);
    EXPECT_EQ(system.GetBatchedCount(), 3u) << "the stopped motion stays out, the blended one is back at rate 2";

    system.RemoveMotion(pairs[2].first);
    EXPECT_EQ(system.GetBatchedCount(), 2u);
    EXPECT_EQ(system.GetMotionCount(), 3u);
    // Destroying a registered motion takes it out too.
    motions.erase(std::find_if(motions.begin(), motions.end(), [&](const auto& m) { return m.get() == pairs[3].first; }));
    EXPECT_EQ(system.GetMotionCount(), 2u);
    EXPECT_EQ(system.GetBatchedCount(), 1u);
    step();
}

TEST_F(ProceduralMotionTest, TheSharedClockWrapsAtOneThousandSeconds)
{
    MotionClockSystem system;
    system.SetSharedClock(999.9f);
    ProceduralMotion* motion = Make(Oscillation(0, 2.0f, 30));
    system.AddMotion(motion);
    DeltaTimer frame;
    frame.delta = 60000;  // 0.2 s
    system.UpdateMotions(frame);
    EXPECT_NEAR(system.GetSharedClock(), 0.1f, 1e-3f);
    const float before = Position(motion)[1];
    system.UpdateMotions(frame);
    // A 1 s period divides 1000 s: the next frame goes on from where the last one was.
    EXPECT_NEAR(Position(motion)[1] - before, 0.8f, 1e-2f);
    system.RemoveMotion(motion);
}

TEST_F(ProceduralMotionTest, FadesRampTheSpeedAndAStopWithoutFadeIsImmediate)
{
    ProceduralMotion* spin = Make(Spin(1, 120));  // one turn in 4 s about y
    spin->Stop(0.0f);
    spin->Run(0.5f, 0.0f);
    EXPECT_EQ(spin->GetState(), ProceduralMotion::kStopped);
    EXPECT_FLOAT_EQ(Rotation(spin)[1], 0.0f) << "stopped where it was";

    // Stopping left the shared clock: the spin goes on from its own phase, so its steps are
    // measured (modulo a turn).
    auto step = [&](float seconds) {
        const float before = Rotation(spin)[1];
        spin->Run(seconds, 0.0f);
        return std::fmod(Rotation(spin)[1] - before + 2.0f * 6.2831855f, 6.2831855f);
    };
    spin->Start(1.0f, false);
    spin->Run(0.0f, 0.0f);  // the fade begins; the spin shows its own phase
    // Half of the fade has passed: the motion advanced by half of the frame.
    EXPECT_NEAR(step(0.5f), 0.25f / 4.0f * 6.2831855f, 1e-4f);
    EXPECT_EQ(spin->GetState(), ProceduralMotion::kFadingIn);
    spin->Run(0.5f, 0.0f);
    spin->Run(0.0f, 0.0f);
    EXPECT_EQ(spin->GetState(), ProceduralMotion::kRunning);

    spin->Start(2.0f, false);
    EXPECT_EQ(spin->GetRequestedState(), ProceduralMotion::kRunning) << "starting a running motion changes nothing";

    spin->BlendRate(3.0f, 1.0f);
    EXPECT_NEAR(step(0.5f), 0.5f * 2.0f / 4.0f * 6.2831855f, 1e-4f) << "half way from rate 1 to 3";
}

TEST_F(ProceduralMotionTest, PulseAlwaysGoesBackInItsSecondHalf)
{
    Record pulse(3, 32);
    pulse.Put(4, 2.0f).Put(8, 1.0f).Put(12, uint32_t{30}).Put(20, 1.0f).Byte(24, 1).Byte(25, 1);
    ProceduralMotion* motion = Make(pulse);
    motion->Run(0.75f, 0.0f);
    EXPECT_NEAR(motion->GetTarget()->GetMotionNode()->GetScale(), 1.5f, 1e-5f);
}

TEST_F(ProceduralMotionTest, TravelRestartsCarryingItsOvershoot)
{
    ASSERT_NE(Renderer::Create(), nullptr);
    Record travel(5, 48);
    travel.Put(4, int32_t{32}).Put(8, 2.0f).Put(20, 1.0f).Put(24, int32_t{3}).Byte(28, 1);
    travel.Put(32, 3.0f).Put(36, 0.0f).Put(40, 0.0f);  // normalised on use
    ProceduralMotion* motion = Make(travel);
    motion->Run(0.25f, 0.0f);
    EXPECT_NEAR(Position(motion)[0], 0.5f, 1e-6f);
    EXPECT_EQ(Renderer::Get()->GetRequestFlags(), 0u);
    motion->Run(0.5f, 0.0f);  // 1.5 from the start: 0.5 past the range
    EXPECT_NEAR(Position(motion)[0], 0.5f, 1e-6f);
    EXPECT_EQ(Renderer::Get()->GetRequestFlags(), 4u);
    Renderer::Destroy();

    Record stop = travel;
    stop.Put(24, int32_t{2});
    ProceduralMotion* stopping = Make(stop);
    stopping->Run(1.0f, 0.0f);
    EXPECT_NEAR(Position(stopping)[0], 1.0f, 1e-6f);
    EXPECT_FALSE(stopping->GetTarget()->IsActive()) << "mode 2 switches the node off";
}

// A period of 0 frames leaves the channel still, and a zero travel direction goes nowhere:
// nothing becomes infinite or NaN.
TEST_F(ProceduralMotionTest, ZeroPeriodsAndZeroDirectionsLeaveTheNodeWhereItIs)
{
    Record zeroTravel(5, 48);
    zeroTravel.Put(4, int32_t{32}).Put(8, 2.0f).Put(20, 1.0f).Put(24, int32_t{1});
    Record swing(6, 76);
    swing.Byte(4, 1).Put(8, 30.0f).Put(16, 10.0f);
    const Record records[] = {Oscillation(0, 2.0f, 0), Spin(2, 0), Record(3, 32), swing, zeroTravel};
    for (const Record& record : records) {
        ProceduralMotion* motion = Make(record);
        ASSERT_NE(motion, nullptr);
        motion->Run(0.4f, 12.0f);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(Position(motion)[i], 0.0f) << "kind " << motion->GetKind();
            EXPECT_EQ(Rotation(motion)[i], 0.0f) << "kind " << motion->GetKind();
        }
        EXPECT_EQ(motion->GetTarget()->GetMotionNode()->GetScale(), 1.0f) << "kind " << motion->GetKind();
    }
}

TEST_F(ProceduralMotionTest, OnlyKindsOneToSixAreBuilt)
{
    EXPECT_EQ(Make(Record(7, 32)), nullptr);
    EXPECT_EQ(Make(Record(0, 32)), nullptr);
    Record combined(4, 324);
    combined.Put(4, int32_t{1}).Put(8, -1.0f).Put(12, 1.0f).Put(16, uint32_t{30}).Put(24, 1.0f).Byte(164, 1);
    ProceduralMotion* motion = Make(combined);
    ASSERT_NE(motion, nullptr);
    motion->Run(0.5f, 0.0f);  // the x channel at the top of its period
    EXPECT_NEAR(Position(motion)[0], 1.0f, 1e-5f);
}

}  // namespace

#include "world/DetailLevelEvaluation.h"

#include <gtest/gtest.h>

#include "world/DetailLevelRecord.h"
#include "world/StreamingLodSystem.h"

namespace {

DetailLevelFrameSettings Settings()
{
    DetailLevelFrameSettings settings;
    settings.fineLevel = 1;
    settings.coarseLevel = 5;
    settings.hasCharacter = true;
    settings.characterWorld = 1;
    settings.cameraWorld = 1;
    settings.cameraDetailRadius = 50.0f;
    settings.cameraPosition = Vector3{0, 0, 1000};
    return settings;
}

DetailLevelEntityState VisibleAt(float x, uint32_t world = 1)
{
    DetailLevelEntityState state;
    state.hasFade = true;
    state.fadeLevel = 3;
    state.position = Vector3{x, 0, 0};
    state.boundsCentre = state.position;
    state.world = world;
    return state;
}

TEST(DetailLevelEvaluationTest, DistanceLevelsRunFromFineToCoarse)
{
    const DetailLevelFrameSettings settings = Settings();
    const struct {
        float distance;
        uint32_t world;
        int8_t level;
    } cases[] = {
        {0.0f, 1, 1},  {10.0f, 1, 1}, {10.5f, 1, 2}, {105.0f, 1, 3},
        {200.0f, 1, 5}, {900.0f, 1, 5}, {5.0f, 2, 5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ComputeDistanceLevel(settings, Vector3{c.distance, 0, 0}, c.world), c.level) << c.distance << " " << c.world;
    }
    DetailLevelFrameSettings alone = settings;
    alone.hasCharacter = false;
    EXPECT_EQ(ComputeDistanceLevel(alone, Vector3{}, 1), 5);
}

TEST(DetailLevelEvaluationTest, VisibleRecordsTakeTheFadeLevelAndHiddenOnesTheCoarseLevel)
{
    DetailLevelRecord record;
    EvaluateDetailLevelRecord(record, Settings(), VisibleAt(100.0f));
    EXPECT_NE(record.flags & DetailLevelRecord::kVisible, 0u);
    EXPECT_EQ(record.currentLevel, 3);
    EXPECT_EQ(record.secondaryLevel, 1) << "half the current level below coarse";
    EXPECT_NE(record.flags & DetailLevelRecord::kNearCamera, 0u) << "below the coarse level";
    DetailLevelEntityState hidden = VisibleAt(100.0f);
    hidden.fadeFlags = 1u << 2;
    EvaluateDetailLevelRecord(record, Settings(), hidden);
    EXPECT_EQ(record.flags & DetailLevelRecord::kVisible, 0u);
    EXPECT_EQ(record.currentLevel, 5);
    EXPECT_EQ(record.secondaryLevel, 5);
    EXPECT_EQ(record.flags & DetailLevelRecord::kNearCamera, 0u) << "far from the camera at the coarse level";
    hidden.boundsCentre = Vector3{0, 0, 990};
    EvaluateDetailLevelRecord(record, Settings(), hidden);
    EXPECT_NE(record.flags & DetailLevelRecord::kNearCamera, 0u) << "within the camera's detail radius";
    hidden.world = 2;
    EvaluateDetailLevelRecord(record, Settings(), hidden);
    EXPECT_EQ(record.flags & DetailLevelRecord::kNearCamera, 0u) << "another world than the camera's";
}

TEST(DetailLevelEvaluationTest, ModelsCountAsLoadedAfterFourEvaluationsInARow)
{
    DetailLevelRecord record;
    DetailLevelEntityState loaded = VisibleAt(0.0f);
    loaded.modelsLoaded = true;
    for (int i = 0; i < 3; ++i) {
        EvaluateDetailLevelRecord(record, Settings(), loaded);
        EXPECT_EQ(record.flags & DetailLevelRecord::kModelsLoaded, 0u) << i;
    }
    EvaluateDetailLevelRecord(record, Settings(), loaded);
    EXPECT_NE(record.flags & DetailLevelRecord::kModelsLoaded, 0u);
    EvaluateDetailLevelRecord(record, Settings(), VisibleAt(0.0f));
    EXPECT_EQ(record.flags & DetailLevelRecord::kModelsLoaded, 0u) << "a frame without them starts the count again";
}

TEST(DetailLevelEvaluationTest, AForcedLevelIsTakenOnce)
{
    DetailLevelRecord record;
    record.forcedLevel = 4;
    EvaluateDetailLevelRecord(record, Settings(), VisibleAt(100.0f));
    EXPECT_EQ(record.currentLevel, 4);
    EXPECT_EQ(record.forcedLevel, -1);
    EXPECT_NE(record.flags & DetailLevelRecord::kForcedTaken, 0u);
    EvaluateDetailLevelRecord(record, Settings(), VisibleAt(100.0f));
    EXPECT_EQ(record.currentLevel, 3) << "the next frame takes the fade level again";
}

TEST(DetailLevelEvaluationTest, PausedChangesNothingAndAlwaysVisibleRecordsTakeTheFineLevel)
{
    DetailLevelRecord record;
    record.currentLevel = 7;
    DetailLevelFrameSettings paused = Settings();
    paused.paused = true;
    EvaluateDetailLevelRecord(record, paused, VisibleAt(0.0f));
    EXPECT_EQ(record.currentLevel, 7);
    record.flags = DetailLevelRecord::kAlwaysVisible;
    EvaluateDetailLevelRecord(record, Settings(), DetailLevelEntityState{});
    EXPECT_NE(record.flags & DetailLevelRecord::kVisible, 0u);
    EXPECT_EQ(record.currentLevel, 1);
    EXPECT_EQ(record.distanceLevel, 1);
    EXPECT_EQ(record.fadeLevel, 0);
}

TEST(DetailLevelEvaluationTest, AMovedDynamicEntityIsVisibleOnlyNearTheCharacter)
{
    DetailLevelRecord record;
    DetailLevelEntityState moving = VisibleAt(30.0f);
    moving.entityFlags = 0x4;
    moving.fadeFlags = 0x1;
    EvaluateDetailLevelRecord(record, Settings(), moving);
    EXPECT_EQ(record.flags & DetailLevelRecord::kVisible, 0u);
    moving.position = Vector3{3.0f, 50.0f, 4.0f};
    EvaluateDetailLevelRecord(record, Settings(), moving);
    EXPECT_NE(record.flags & DetailLevelRecord::kVisible, 0u) << "horizontally within 10";
}

}  // namespace

namespace {

bool ProbeVisibleAtTwenty(const DetailLevelRecord& record, DetailLevelEntityState* out)
{
    if (record.entity == nullptr) {
        return false;
    }
    *out = VisibleAt(20.0f);
    return true;
}

TEST(DetailLevelEvaluationTest, TheSystemEvaluatesTheRecordsItsProbeCanRead)
{
    StreamingLodSystem system;
    system.SetProbe(&ProbeVisibleAtTwenty);
    DetailLevelRecord* unread = system.CreateRecord(nullptr, nullptr, nullptr, false);
    DetailLevelRecord* read = system.CreateRecord(reinterpret_cast<Entity*>(&system), nullptr, nullptr, false);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(system.EvaluateRecords(Settings()), 1u);
    EXPECT_EQ(read->currentLevel, 3);
    EXPECT_EQ(read->distanceLevel, 2) << "int((1 + 1)(1 - 10/190) + 5 x 10/190)";
    system.Shutdown();
    unread->Release();
    read->Release();
}

}  // namespace

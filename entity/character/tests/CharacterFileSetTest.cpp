#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/resource/CharacterFileSet.h"
#include "data/resource/Resource.h"
#include "data/resource/ResourceRequestSet.h"
#include "entity/character/CharacterResourceLoader.h"
#include "entity/character/CharacterRigSet.h"
#include "entity/character/tests/CharacterFileTables.h"

namespace {

using namespace character_files_test;

class CharacterFileSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tables.Open(kCharacterFileTableIds));
        ASSERT_TRUE(FillCharacterFileTables(tables));
        set.Clear();
    }
    void Refill(std::vector<uint8_t> animationSet)
    {
        tables.Close();
        ASSERT_TRUE(tables.Open(kCharacterFileTableIds));
        ASSERT_TRUE(FillCharacterFileTables(tables, std::move(animationSet)));
    }
    static std::vector<std::string> Paths(const ResourceRequestSet& request)
    {
        std::vector<std::string> paths;
        for (uint64_t i = 0; i < request.GetCount(); ++i) {
            Resource* resource = request.GetResource(i);
            paths.push_back(resource != nullptr ? resource->GetPath() : "");
            if (resource != nullptr) {
                resource->Release();
            }
        }
        return paths;
    }

    TestTableSet tables;
    CharacterFileSet set;
};

TEST_F(CharacterFileSetTest, ACharacterRowGivesTheExactPathsOfItsFiles)
{
    const CharacterResourceLoader loader = CharacterResourceLoader::FromOriginId((1u << 24) | kFilesCharacterRow);
    ASSERT_TRUE(loader.IsValid());
    ASSERT_TRUE(loader.RequestWeaponTimelines(61, 62, 0, true, &set));

    EXPECT_EQ(set.animationSetRowId, 100);
    EXPECT_EQ(set.skeletonCharacterNumber, 12);
    EXPECT_STREQ(set.bodySkeletonPath, "animation/chara/c0012/skeleton/body/body.skl");
    EXPECT_STREQ(set.faceSkeletonPath, "animation/chara/c0012/skeleton/face/f0003/face.skl");
    EXPECT_STREQ(set.headSkeletonPath, "animation/chara/c0012/skeleton/head/h0002/head.skl");
    EXPECT_STREQ(set.modelPath[0], "chara/c0012/model/body/b0005/body_a.mdl");
    EXPECT_STREQ(set.modelPath[1], "chara/c0012/model/face/f0004/face_a.mdl");
    EXPECT_STREQ(set.modelPath[2], "chara/c0012/model/head/h0009/head_a.mdl");
    EXPECT_STREQ(set.modelPath[3], "chara/c0012/model/option/o0006/option.mdl");
    EXPECT_STREQ(set.faceAnimationPackPath, "animation/chara/c0012/pack/animation/face/f0003/animation.pac");
    EXPECT_STREQ(set.headAnimationPackPath, "") << "no availability row for the head";
    EXPECT_STREQ(set.faceExpressionPath, "animation/chara/c0012/skeleton/face/f0003/smile.lmb");
    EXPECT_STREQ(set.featurePath[CharacterFileSet::kController], "animation/chara/c0012/skeleton/ctrl.pcd");
    EXPECT_STREQ(set.featurePath[CharacterFileSet::kRig], "animation/chara/common/rig.pbla") << "a rooted name";
    EXPECT_STREQ(set.featurePath[CharacterFileSet::kDglk], "animation/chara/c0012/skeleton/link.dglk");
    EXPECT_STREQ(set.featurePath[CharacterFileSet::kSecondaryMotionCompanion2],
                 "animation/chara/c0012/skeleton/motion_2.bnmb");
    EXPECT_EQ(set.timelineSetRow[0], 90);
    EXPECT_EQ(set.timelineSetRow[1], 91);
    EXPECT_STREQ(set.commonTimelinePackPath[0], "chara/c0012/pack/timeline/t0005/common/timeline.pac");
    EXPECT_STREQ(set.commonTimelineFolder[0], "chara/c0012/timeline/t0005/common/");
    EXPECT_STREQ(set.commonTimelinePackPath[1], "") << "availability byte clear";
    EXPECT_EQ(set.weaponKind[0], 2);
    EXPECT_EQ(set.weaponKind[1], 3);
    EXPECT_STREQ(set.weaponTimelinePackPath[0], "chara/c0012/pack/timeline/t0005/wep_sword_shield/timeline.pac");
    EXPECT_STREQ(set.weaponTimelineFolder[0], "chara/c0012/timeline/t0005/wep_sword_shield/");
    EXPECT_STREQ(set.weaponTimelinePackPath[1], "");
}

TEST_F(CharacterFileSetTest, EntryIdsAreSortedAndListsAreCut)
{
    const CharacterResourceLoader loader = CharacterResourceLoader::FromOriginId((1u << 24) | kFilesCharacterRow);
    ASSERT_TRUE(loader.RequestModelFiles(true, true, 0, &set));
    // 7, 0, 3: the 0 sorts first and leaves entry 0 empty.
    EXPECT_EQ(set.animationEntryId[0], 0);
    EXPECT_STREQ(set.animationEntryPath[0], "");
    EXPECT_EQ(set.animationEntryId[1], 3);
    EXPECT_STREQ(set.animationEntryPath[1], "animation/chara/c0012/skeleton/entry/three.anmb");
    EXPECT_EQ(set.animationEntryId[2], 7);
    // Five level-of-detail names and six KDIB names: four of each.
    EXPECT_STREQ(set.levelOfDetailPath[3], "animation/chara/c0012/skeleton/lod/d.skp");
    EXPECT_STREQ(set.kdibPath[3], "animation/chara/c0012/skeleton/k3");

    Refill(FileRecord(96).Words(12, {7, 3, 7, 3, 7, 3, 7, 3, 7, 3, 7, 3, 0, 0, 0}).Half(92, kFilesSkeletonNumber).Build());
    CharacterFileSet fifteen;
    fifteen.Clear();
    ASSERT_TRUE(loader.RequestAnimationSet(static_cast<int32_t>(kFilesAnimationSet), true, &fifteen));
    for (uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(fifteen.animationEntryId[i], 3) << "the three zeros beyond 12 are not taken: " << i;
        EXPECT_EQ(fifteen.animationEntryId[i + 6], 7) << i;
    }
}

TEST_F(CharacterFileSetTest, WithoutAnimationsNoEntryOrTimelinePathIsWritten)
{
    const CharacterResourceLoader loader = CharacterResourceLoader::FromOriginId((1u << 24) | kFilesCharacterRow);
    ASSERT_TRUE(loader.RequestWeaponTimelines(61, 62, 0, false, &set));
    EXPECT_EQ(set.animationEntryId[1], 3) << "the ids are kept";
    EXPECT_STREQ(set.animationEntryPath[1], "");
    EXPECT_STREQ(set.commonTimelinePackPath[0], "");
    EXPECT_STREQ(set.weaponTimelinePackPath[0], "");
    EXPECT_EQ(set.weaponKind[0], 2) << "the weapon kinds are still resolved";
}

TEST_F(CharacterFileSetTest, OneWeaponRowOfZeroGivesNoWeaponsAndSucceeds)
{
    const CharacterResourceLoader loader = CharacterResourceLoader::FromOriginId((1u << 24) | 12);
    ASSERT_TRUE(loader.RequestWeaponTimelines(61, 0, 0, true, &set));
    EXPECT_EQ(set.weaponKind[0], 0);
    EXPECT_STREQ(set.weaponTimelinePackPath[0], "");
    EXPECT_STREQ(set.commonTimelinePackPath[0], "chara/c0012/pack/timeline/t0005/common/timeline.pac");
    EXPECT_STREQ(set.modelPath[0], "chara/c0012/model/body/b0005/body_a.mdl");
}

TEST_F(CharacterFileSetTest, ATimelineSetOverrideReplacesSetA)
{
    const CharacterResourceLoader loader = CharacterResourceLoader::FromOriginId((1u << 24) | kFilesCharacterRow);
    ASSERT_TRUE(loader.RequestModelFiles(false, true, 91, &set));
    EXPECT_EQ(set.timelineSetRow[0], 91);
    EXPECT_STREQ(set.commonTimelinePackPath[0], "") << "set 91 has no common pack";
    EXPECT_STREQ(set.faceExpressionPath, "") << "no extras asked for";
}

TEST_F(CharacterFileSetTest, MissingRowsOrKindsFailTheRequest)
{
    struct Case {
        uint32_t originId;
        bool valid;
    } cases[] = {
        {(1u << 24) | kFilesCharacterRow, true}, {(2u << 24) | kFilesObjectRow, true}, {(3u << 24) | 61, true},
        {(1u << 24) | 99, false},           {(1u << 24), false},             {(9u << 24) | 5, false},
        {(4u << 24) | 1, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CharacterResourceLoader::FromOriginId(c.originId).IsValid(), c.valid) << std::hex << c.originId;
    }
    const CharacterResourceLoader none = CharacterResourceLoader::FromOriginId((1u << 24) | 99);
    EXPECT_FALSE(none.RequestModelFiles(true, true, 0, &set));
    EXPECT_FALSE(none.RequestAnimationSet(999, true, &set));
    EXPECT_FALSE(none.RequestAnimationSet(static_cast<int32_t>(kFilesAnimationSet), true, nullptr));
    const CharacterResourceLoader loader = CharacterResourceLoader::FromOriginId((1u << 24) | kFilesCharacterRow);
    EXPECT_FALSE(loader.RequestWeaponTimelines(61, 63, 0, true, &set)) << "weapon row 63 has no kind";
}

TEST_F(CharacterFileSetTest, WithTheOptionOnlyModelsExpressionAndDataAreRequestedInOrder)
{
    const CharacterResourceLoader loader = CharacterResourceLoader::FromOriginId((1u << 24) | kFilesCharacterRow);
    ASSERT_TRUE(loader.RequestWeaponTimelines(61, 62, 0, true, &set));
    ResourceRequestSet full;
    CharacterFileSet::AddToRequestList(set, &full, false);
    ResourceRequestSet optioned;
    CharacterFileSet::AddToRequestList(set, &optioned, true);
    const std::vector<std::string> all = Paths(full);
    const std::vector<std::string> some = Paths(optioned);
    ASSERT_GE(all.size(), 10u);
    EXPECT_EQ(all[0], "chara/c0012/model/body/b0005/body_a.mdl");
    EXPECT_EQ(all[4], "animation/chara/c0012/skeleton/face/f0003/smile.lmb");
    EXPECT_EQ(all[5], "chara/c0012/pack/timeline/t0005/common/timeline.pac");
    EXPECT_EQ(all[6], "chara/c0012/pack/timeline/t0005/wep_sword_shield/timeline.pac");
    EXPECT_EQ(all[7], "animation/chara/c0012/pack/animation/face/f0003/animation.pac");
    EXPECT_EQ(all[8], "animation/chara/c0012/skeleton/entry/three.anmb");
    EXPECT_EQ(all.back(), "animation/chara/c0012/skeleton/k3");
    // 4 models, the expression, 4 level-of-detail files, 12 feature files, 4 KDIB files.
    EXPECT_EQ(some.size(), 4u + 1u + 4u + 12u + 4u);
    for (const std::string& path : some) {
        EXPECT_EQ(path.find(".pac"), std::string::npos) << path;
        EXPECT_EQ(path.find("entry/"), std::string::npos) << path;
        EXPECT_EQ(path.find(".skl"), std::string::npos) << "skeletons are never requested: " << path;
    }
    ResourceRequestSet none;
    CharacterFileSet empty;
    empty.Clear();
    CharacterFileSet::AddToRequestList(empty, &none, false);
    EXPECT_EQ(none.GetCount(), 0u) << "a set without its variant row adds nothing";
}

TEST_F(CharacterFileSetTest, APathThatDoesNotFitIsLeftEmptyAndNeverRequested)
{
    const std::string longName(60, 'x');
    Refill(FileRecord(96).Text(28, longName).Text(32, "rig.pbla").Half(92, kFilesSkeletonNumber).Build());
    const CharacterResourceLoader loader = CharacterResourceLoader::FromOriginId((1u << 24) | kFilesCharacterRow);
    ASSERT_TRUE(loader.RequestModelFiles(false, false, 0, &set));
    EXPECT_STREQ(set.featurePath[CharacterFileSet::kController], "") << "a cut name is no file";
    EXPECT_STREQ(set.featurePath[CharacterFileSet::kRig], "animation/chara/c0012/skeleton/rig.pbla");
    ResourceRequestSet request;
    CharacterFileSet::AddToRequestList(set, &request, false);
    for (const std::string& path : Paths(request)) {
        EXPECT_EQ(path.find("xxxx"), std::string::npos) << path;
    }
}

TEST_F(CharacterFileSetTest, TextsAndListsPointingOutsideTheTableReadAsEmpty)
{
    Refill(FileRecord(96)
               .Word(28, 0x7FFFFFF0u)   // controller text far past the table
               .Word(32, 0x80000010u)   // rig text before the table
               .Word(12, 0x100000).Word(16, 3)  // entry ids past the table
               .Word(4, 64).Word(8, 0x40000000) // a level-of-detail count past the table
               .Text(48, "sub.fsc")
               .Half(92, kFilesSkeletonNumber)
               .Build());
    const CharacterResourceLoader loader = CharacterResourceLoader::FromOriginId((1u << 24) | kFilesCharacterRow);
    ASSERT_TRUE(loader.RequestModelFiles(false, true, 0, &set));
    EXPECT_STREQ(set.featurePath[CharacterFileSet::kController], "");
    EXPECT_STREQ(set.featurePath[CharacterFileSet::kRig], "");
    EXPECT_EQ(set.animationEntryId[0], 0);
    EXPECT_STREQ(set.levelOfDetailPath[0], "");
    EXPECT_STREQ(set.featurePath[CharacterFileSet::kSubController], "animation/chara/c0012/skeleton/sub.fsc");
}

TEST_F(CharacterFileSetTest, TheSoundBankNamesComeFromTheBodyRow)
{
    const CharacterResourceLoader loader = CharacterResourceLoader::FromOriginId((1u << 24) | kFilesCharacterRow);
    EXPECT_STREQ(loader.GetSoundBankName(0), "se_motion");
    EXPECT_STREQ(loader.GetSoundBankName(2), "se_detect");
    EXPECT_EQ(loader.GetSoundBankName(3), nullptr);
    EXPECT_EQ(CharacterResourceLoader{}.GetSoundBankName(0), nullptr);
}

TEST_F(CharacterFileSetTest, ARigSetReadsItsTwoListsAndFailsOnAMissingPart)
{
    const void* records[CharacterRigSet::kRecords];
    ASSERT_TRUE(CharacterRigSet::Read(44, records));
    ASSERT_NE(records[0], nullptr);
    ASSERT_NE(records[2], nullptr);
    uint32_t value = 0;
    std::memcpy(&value, static_cast<const uint8_t*>(records[2]) + 4, 4);
    EXPECT_EQ(value, 20u);
    EXPECT_EQ(records[3], nullptr);
    ASSERT_NE(records[33], nullptr);
    EXPECT_FALSE(CharacterRigSet::Read(45, records)) << "part 99 is missing";
    EXPECT_FALSE(CharacterRigSet::Read(0, records));
    EXPECT_FALSE(CharacterRigSet::Read(46, records));
}

}  // namespace

#include <gtest/gtest.h>

#include <string>

#include "entity/character/CharacterPackComponent.h"
#include "entity/character/tests/CharacterModelFixture.h"
#include "entity/core/OriginRows.h"

namespace {

using namespace character_model_test;

using CharacterPack = CharacterModelFixture;

TEST_F(CharacterPack, PackPathsNameTheModelNumber)
{
    char path[CharacterPackComponent::kPathSize] = "untouched";
    ASSERT_TRUE(BuildPackPath(MakeCharacterModelRef(500, 2), path));
    EXPECT_EQ(std::string(path), "chara/c0007/pack/c0007.pac");

    const struct {
        CharacterModelRef model;
        const char* why;
    } refused[] = {
        {MakeCharacterModelRef(501, 2), "no variant row"},
        {MakeCharacterModelRef(600, 1), "the model names a number row that does not exist"},
        {MakeCharacterModelRef(500, 2, 4242, 1), "an explicit model key without a model row"},
        {CharacterModelRef{}, "nothing at all"},
    };
    for (const auto& c : refused) {
        char untouched[CharacterPackComponent::kPathSize] = "untouched";
        EXPECT_FALSE(BuildPackPath(c.model, untouched)) << c.why;
        EXPECT_EQ(std::string(untouched), "untouched") << c.why;
    }
}

TEST_F(CharacterPack, TheLastPresentRowChoosesTheCharacter)
{
    const DataRow* character = FindTableRow(26, kHostileRow);  // character 500
    const DataRow* object = FindTableRow(37, kObjectRow);      // character 600 at +8, 0 at +4
    ASSERT_NE(character, nullptr);
    ASSERT_NE(object, nullptr);
    OriginRows rows;
    EXPECT_EQ(ResolvePackCharacterId(rows), 0u);
    rows.rows[kRowTable26] = character;
    EXPECT_EQ(ResolvePackCharacterId(rows), 500u);
    rows.rows[kRowTable37] = object;
    EXPECT_EQ(ResolvePackCharacterId(rows), 600u) << "the alternative row overrides the base row";
    // An override row whose character id (at +4) is 0 still overrides: no pack is needed.
    rows.rows[kRowTable368] = object;
    EXPECT_EQ(ResolvePackCharacterId(rows), 0u);

    EntityCreateInfo request = CharacterRequest(kHostileRow);
    Entity* entity = Build(request);
    ASSERT_NE(entity, nullptr);
    auto* pack = entity->Get<CharacterPackComponent>();
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(pack->GetPack(), nullptr) << "a pack that was never loaded is not loaded on a miss";
}

}  // namespace

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "entity/model/ExtendedModelResource.h"
#include "entity/model/FileBytes.h"
#include "entity/model/tests/ModelTestKinds.h"
#include "tools/content/ModelExtensionWriter.h"

namespace {

using namespace model_test;
using Section = ModelExtensionWriter::Section;

std::vector<uint8_t> Bytes(size_t size, uint8_t fill)
{
    return std::vector<uint8_t>(size, fill);
}

Section Physics(std::vector<uint8_t> collision, std::vector<uint8_t> ik, std::vector<uint8_t> skeleton,
                std::vector<uint8_t> motion)
{
    Section section;
    section.type = 1;
    section.physics.collision = std::move(collision);
    section.physics.ikCollision = std::move(ik);
    section.physics.skeleton = std::move(skeleton);
    section.physics.motion = std::move(motion);
    return section;
}

class ExtendedModelResourceTest : public ModelFixture {
protected:
    void TearDown() override
    {
        for (ExtendedModelResource* model : models) {
            model->Release();
        }
        models.clear();
        ModelFixture::TearDown();
    }

    ExtendedModelResource* Model(const char* path)
    {
        auto* model = new ExtendedModelResource();
        model->SetPath(path);
        model->SetLoadMode(1);
        models.push_back(model);
        return model;
    }
    Result Attach(ExtendedModelResource* model, std::vector<uint8_t>& block)
    {
        return model->AttachExtension(block.data(), static_cast<uint32_t>(block.size()));
    }
    // The first layer number of the first physics section's records, read from the block.
    static std::vector<int32_t> Layers(const ExtendedModelResource* model)
    {
        std::vector<int32_t> layers;
        const uint8_t* list = model->GetPhysicsRecordList();
        const uint8_t* table = list + model_bytes::I32(list);
        for (int32_t i = 0; i < model_bytes::I32(list + 4); ++i) {
            const uint8_t* record = table + model_bytes::I32(table + 4 * i);
            layers.push_back(model_bytes::I32(record + model_bytes::I32(record) + 4));
        }
        return layers;
    }

    std::vector<ExtendedModelResource*> models;
};

TEST_F(ExtendedModelResourceTest, EmbeddedPartsAreNamedAfterTheModel)
{
    ModelExtensionWriter writer;
    writer.sections.push_back(Physics(Bytes(40, 1), Bytes(24, 2), Bytes(32, 3), Bytes(16, 4)));
    writer.sections[0].physics.ownMotion = 1;
    std::vector<uint8_t> block = writer.Build();
    ExtendedModelResource* model = Model("chara/c0001/model/body/b0001/b0001.mdl");
    EXPECT_EQ(Attach(model, block), 0);
    ASSERT_EQ(model->GetExtensionBlock(), block.data());
    const char* expected[] = {"chara/c0001/model/body/b0001/b0001.pcb", "chara/c0001/model/body/b0001/b0001_ik.pcb",
                              "chara/c0001/model/body/b0001/b0001.skl", "chara/c0001/model/body/b0001/b0001.bnmb"};
    const uint8_t fills[] = {1, 2, 3, 4};
    for (uint32_t part = 0; part < 4; ++part) {
        Resource* resource = model->GetPart(static_cast<ExtendedModelResource::Part>(part));
        ASSERT_NE(resource, nullptr) << part;
        EXPECT_STREQ(resource->GetPath(), expected[part]);
        EXPECT_EQ(resource->GetData()[0], fills[part]) << "made from the embedded bytes";
    }
    EXPECT_EQ(model->GetPart(ExtendedModelResource::kExtraResource), nullptr);
    EXPECT_TRUE(model->IsExtensionReady());
}

TEST_F(ExtendedModelResourceTest, LayersAreRewrittenOnceWhenBothBodiesAreEmbedded)
{
    ModelExtensionWriter writer;
    writer.sections.push_back(Physics(Bytes(16, 1), Bytes(16, 2), {}, {}));
    writer.sections[0].physics.layers = {1, 3, 6, 15, 21, 2, 64, 9};
    std::vector<uint8_t> block = writer.Build();
    ExtendedModelResource* model = Model("a/m.mdl");
    Attach(model, block);
    const std::vector<int32_t> once = {2, 64, 76, 77, 73, 2, 64, 9};
    EXPECT_EQ(Layers(model), once);
    model->ReleaseExtension();
    Attach(model, block);
    EXPECT_EQ(Layers(model), once) << "a second parse of the same bytes changes nothing";

    ModelExtensionWriter noIk;
    noIk.sections.push_back(Physics(Bytes(16, 1), {}, {}, {}));
    noIk.sections[0].physics.layers = {1, 3};
    std::vector<uint8_t> plain = noIk.Build();
    ExtendedModelResource* other = Model("a/n.mdl");
    Attach(other, plain);
    EXPECT_EQ(Layers(other), (std::vector<int32_t>{1, 3})) << "without an IK body nothing is rewritten";
}

TEST_F(ExtendedModelResourceTest, WithTwoPhysicsSectionsTheFirstGivesBodiesAndTheSecondTheRest)
{
    ModelExtensionWriter writer;
    writer.sections.push_back(Physics(Bytes(16, 1), Bytes(16, 2), Bytes(16, 3), Bytes(16, 4)));
    writer.sections.push_back(Physics(Bytes(16, 5), Bytes(16, 6), Bytes(16, 7), Bytes(16, 8)));
    writer.sections[1].physics.layers = {3};
    writer.sections[1].physics.dependencyKind = 1009;
    writer.sections[1].physics.dependencyPath = "a/extra.skl";
    writer.sections[1].physics.ownMotion = 1;
    std::vector<uint8_t> block = writer.Build();
    ExtendedModelResource* model = Model("a/two.mdl");
    Attach(model, block);
    EXPECT_EQ(model->GetPart(ExtendedModelResource::kCollisionBody)->GetData()[0], 1);
    EXPECT_EQ(model->GetPart(ExtendedModelResource::kSkeleton)->GetData()[0], 3);
    EXPECT_EQ(model->GetPart(ExtendedModelResource::kSecondaryMotion)->GetData()[0], 8);
    ASSERT_EQ(model->GetDependencies().size(), 1u);
    EXPECT_STREQ(model->GetDependencies()[0]->GetPath(), "a/extra.skl");
    // The first section is the one the accessors see; the rewrite went to the second's records.
    EXPECT_TRUE(Layers(model).empty());
}

TEST_F(ExtendedModelResourceTest, AModelWithABaseSharesTheBasesParts)
{
    ModelExtensionWriter baseWriter;
    baseWriter.sections.push_back(Physics(Bytes(16, 1), Bytes(16, 2), Bytes(16, 3), Bytes(16, 4)));
    std::vector<uint8_t> baseBlock = baseWriter.Build();
    ExtendedModelResource* base = Model("a/base.mdl");
    Attach(base, baseBlock);

    ModelExtensionWriter ownWriter;
    ownWriter.sections.push_back(Physics(Bytes(16, 9), Bytes(16, 9), Bytes(16, 9), {}));
    std::vector<uint8_t> ownBlock = ownWriter.Build();
    ExtendedModelResource* model = Model("a/child.mdl");
    model->SetBaseModel(base);
    Attach(model, ownBlock);
    for (auto part : {ExtendedModelResource::kCollisionBody, ExtendedModelResource::kIkCollisionBody,
                      ExtendedModelResource::kSkeleton, ExtendedModelResource::kSecondaryMotion}) {
        EXPECT_EQ(model->GetPart(part), base->GetPart(part)) << part;
    }
    model->SetBaseModel(nullptr);
}

TEST_F(ExtendedModelResourceTest, ABodySectionAloneGivesTheCollisionBody)
{
    ModelExtensionWriter writer;
    Section body;
    body.type = 2;
    body.bodyCollision = Bytes(20, 7);
    writer.sections.push_back(body);
    std::vector<uint8_t> block = writer.Build();
    ExtendedModelResource* model = Model("a/body.mdl");
    Attach(model, block);
    ASSERT_NE(model->GetPart(ExtendedModelResource::kCollisionBody), nullptr);
    EXPECT_STREQ(model->GetPart(ExtendedModelResource::kCollisionBody)->GetPath(), "a/body.pcb");
    EXPECT_EQ(model->GetPhysicsSection(), nullptr);
}

TEST_F(ExtendedModelResourceTest, ReleasingWhileReloadingKeepsTheParts)
{
    ModelExtensionWriter writer;
    writer.sections.push_back(Physics(Bytes(16, 1), {}, {}, {}));
    std::vector<uint8_t> block = writer.Build();
    ExtendedModelResource* model = Model("a/reload.mdl");
    Attach(model, block);
    Resource* body = model->GetPart(ExtendedModelResource::kCollisionBody);
    ASSERT_NE(body, nullptr);
    model->SetFlags(Resource::kFlagReloading);
    model->ReleaseExtension();
    EXPECT_EQ(model->GetPart(ExtendedModelResource::kCollisionBody), body);
    model->ClearFlags(Resource::kFlagReloading);
    model->ReleaseExtension();
    EXPECT_EQ(model->GetPart(ExtendedModelResource::kCollisionBody), nullptr);
}

TEST_F(ExtendedModelResourceTest, RecordsOfTheRootModelAreReadThroughTheBaseChain)
{
    ModelExtensionWriter baseWriter;
    Section records;
    records.type = 9;
    records.records.push_back({"first", {1, 2, 3, 4, 5, 6}, 77});
    records.records.push_back({"second", {}, 78});
    baseWriter.sections.push_back(records);
    std::vector<uint8_t> baseBlock = baseWriter.Build();
    ExtendedModelResource* base = Model("a/root.mdl");
    Attach(base, baseBlock);
    ExtendedModelResource* model = Model("a/leaf.mdl");
    model->SetBaseModel(base);
    ASSERT_EQ(model->GetRootRecordCount(), 2u);
    const uint8_t* second = model->GetRootRecord(1);
    EXPECT_EQ(model_bytes::I32(second + 36), 78);
    EXPECT_STREQ(reinterpret_cast<const char*>(second + model_bytes::I32(second + 8)), "second");
    ModelResource::Locator locator;
    ASSERT_TRUE(model->GetLocator(0, &locator)) << "the records are the model's locators";
    EXPECT_EQ(locator.id, 77);
    EXPECT_STREQ(locator.boneName, "first");
    EXPECT_EQ(std::bit_cast<int32_t>(locator.rotation.y), 2);
    EXPECT_EQ(std::bit_cast<int32_t>(locator.offset.z), 6);
    EXPECT_FALSE(model->GetLocator(2, &locator));
    EXPECT_EQ(base->GetLocatorCount(), 2u);
    model->SetBaseModel(nullptr);
}

// A layer field that lies on the section's own type word would turn the physics section into a
// body section when rewritten: the block is put back as it was and ignored.
TEST_F(ExtendedModelResourceTest, ALayerRewriteThatWouldChangeTheBlocksLayoutIsUndone)
{
    ModelExtensionWriter writer;
    writer.sections.push_back(Physics(Bytes(16, 1), Bytes(16, 2), {}, {}));
    writer.sections[0].physics.layers = {1};
    std::vector<uint8_t> block = writer.Build();
    const int32_t table = model_bytes::I32(block.data() + 32);
    const int32_t section = table + model_bytes::I32(block.data() + table);
    const int32_t records = section + 16 + model_bytes::I32(block.data() + section + 16);
    const int32_t record = records + model_bytes::I32(block.data() + records);
    const int32_t onTheType = section - 4 - record;
    std::memcpy(block.data() + record, &onTheType, 4);
    const std::vector<uint8_t> before = block;
    ExtendedModelResource* model = Model("a/overlap.mdl");
    EXPECT_EQ(Attach(model, block), 0);
    EXPECT_EQ(model->GetExtensionBlock(), nullptr);
    EXPECT_EQ(model->GetPart(ExtendedModelResource::kCollisionBody), nullptr);
    EXPECT_EQ(block, before);
}

// A rewrite that lands on a later record's offset: every layer field is found before any is
// written, so the later record is read where it was, and a block that is kept stays in range.
TEST_F(ExtendedModelResourceTest, ALayerRewriteLandingOnALaterRecordReadsTheRecordsAsTheyWere)
{
    ModelExtensionWriter writer;
    writer.sections.push_back(Physics(Bytes(16, 1), Bytes(16, 2), {}, {}));
    writer.sections[0].physics.layers = {1, 3};
    std::vector<uint8_t> block = writer.Build();
    const int32_t table = model_bytes::I32(block.data() + 32);
    const int32_t section = table + model_bytes::I32(block.data() + table);
    const int32_t records = section + 16 + model_bytes::I32(block.data() + section + 16);
    const int32_t first = records + model_bytes::I32(block.data() + records);
    const int32_t second = records + 4 + model_bytes::I32(block.data() + records + 4);
    // The second record's layer entry at +6 (its field at +10, inside the record); the first
    // record's layer field is the second record's offset word, whose 6 becomes 76.
    const int32_t six = 6;
    std::memcpy(block.data() + second, &six, 4);
    const int32_t onTheSecond = second - 4 - first;
    std::memcpy(block.data() + first, &onTheSecond, 4);
    ASSERT_TRUE(ExtendedModelResource::IsBlockInRange(block.data(), block.size()));
    const std::vector<uint8_t> before = block;
    ExtendedModelResource* model = Model("a/later.mdl");
    EXPECT_EQ(Attach(model, block), 0);
    ASSERT_NE(model->GetExtensionBlock(), nullptr);
    EXPECT_TRUE(ExtendedModelResource::IsBlockInRange(block.data(), block.size()));
    EXPECT_EQ(model_bytes::I32(block.data() + second), 76) << "the first record's layer";
    EXPECT_EQ(model_bytes::I32(block.data() + second + 10), model_bytes::I32(before.data() + second + 10))
        << "the second record's field, found before the write, holds no layer number to rewrite";
}

// A wrong tag or version, or any offset, size or count outside the block: the block is
// ignored and the model goes on without parts.
TEST_F(ExtendedModelResourceTest, BlocksThatAreNotOursOrPointOutsideAreIgnored)
{
    ModelExtensionWriter writer;
    writer.sections.push_back(Physics(Bytes(16, 1), Bytes(16, 2), Bytes(16, 3), {}));
    writer.sections[0].physics.layers = {1};
    writer.sections[0].physics.dependencyKind = 1009;
    writer.sections[0].physics.dependencyPath = "a/dep.skl";
    const std::vector<uint8_t> good = writer.Build();
    const int32_t table = model_bytes::I32(good.data() + 32);
    const int32_t section = table + model_bytes::I32(good.data() + table);
    struct Case {
        const char* name;
        size_t at;
        int32_t value;
    };
    const Case cases[] = {
        {"tag", 0, 0x5845434E},
        {"version", 4, 2},
        {"section table", 32, static_cast<int32_t>(good.size())},
        {"section count", 36, 1 << 20},
        {"section offset", static_cast<size_t>(table), 1 << 24},
        {"record count", static_cast<size_t>(section) + 20, 1 << 20},
        {"record table", static_cast<size_t>(section) + 16, -4096},
        {"dependency path", static_cast<size_t>(section) + 44, static_cast<int32_t>(good.size())},
        {"collision size", static_cast<size_t>(section) + 104, static_cast<int32_t>(good.size())},
        {"skeleton offset", static_cast<size_t>(section) + 116, -1 << 20},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> block = good;
        std::memcpy(block.data() + c.at, &c.value, 4);
        ExtendedModelResource* model = Model((std::string("bad/") + c.name + ".mdl").c_str());
        EXPECT_EQ(Attach(model, block), 0) << c.name;
        EXPECT_EQ(model->GetExtensionBlock(), nullptr) << c.name;
        for (uint32_t part = 0; part < ExtendedModelResource::kPartCount; ++part) {
            EXPECT_EQ(model->GetPart(static_cast<ExtendedModelResource::Part>(part)), nullptr) << c.name;
        }
        EXPECT_TRUE(model->GetDependencies().empty()) << c.name;
        EXPECT_TRUE(model->IsExtensionReady()) << c.name;
    }
    // Every cut of the block is read within its bytes or ignored.
    for (size_t size = 1; size < good.size(); size += 5) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
        ExtendedModelResource* model = Model(("cut/" + std::to_string(size) + ".mdl").c_str());
        EXPECT_EQ(Attach(model, cut), 0);
        EXPECT_EQ(model->GetExtensionBlock() != nullptr, ExtendedModelResource::IsBlockInRange(cut.data(), cut.size()));
    }
}

}  // namespace

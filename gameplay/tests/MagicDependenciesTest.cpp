#include "gameplay/MagicDependencies.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/path/ResourcePath.h"
#include "data/resource/Resource.h"
#include "data/resource/ResourceCache.h"
#include "data/resource/ResourceRequestList.h"
#include "data/resource/ResourceRequestSet.h"
#include "tools/content/DependencyFileWriter.h"

namespace {

constexpr uint32_t kCharacter = 1u << 24;
constexpr uint32_t kKind3 = 3u << 24;

std::string DependencyPathOf(const char* resourcePath)
{
    ResourcePath out;
    if (Failed(MakeDependencyPath(out, resourcePath))) {
        return "<failed>";
    }
    return out.Text();
}

TEST(MagicDependencies, TheDependencyFileDiffersOnlyInItsExtension)
{
    EXPECT_EQ(DependencyPathOf("magic/fire/Bolt.mgc"), "magic/fire/bolt.dep");
    EXPECT_EQ(DependencyPathOf("magic/fire/bolt"), "magic/fire/bolt.dep");
    EXPECT_EQ(DependencyPathOf("a.b/bolt.x.mgc"), "a.b/bolt.x.dep") << "only the name's last extension goes";
    EXPECT_EQ(DependencyPathOf("bolt.mgc"), "/bolt.dep") << "no folder: a leading separator and the bare name";

    ResourcePath out("left/over.dep");
    EXPECT_EQ(MakeDependencyPath(out, nullptr), ResultCode(0x96000002));
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_EQ(MakeDependencyPath(out, ""), ResultCode(0x96000002));
    const std::string longName = "magic/" + std::string(260, 'n') + ".mgc";
    EXPECT_EQ(MakeDependencyPath(out, longName.c_str()), kResultTruncated);
    EXPECT_TRUE(out.IsEmpty()) << "a path that does not fit is not cut";
}

TEST(MagicDependencies, RecordsBecomeOriginKeysInOrderAndOtherKindsAreSkipped)
{
    DependencyFileWriter file;
    file.records = {{2, 500}, {3, 7}, {1, 0x12345678}, {0, 9}, {2, 501}};
    const std::vector<uint8_t> bytes = file.Build();
    DependencyList list;
    ASSERT_EQ(ParseDependencyFile(bytes.data(), bytes.size(), &list), kResultOk);
    ASSERT_EQ(list.count, 3u);
    EXPECT_EQ(list.keys[0], kCharacter | 500);
    EXPECT_EQ(list.keys[1], kKind3 | 0x345678) << "the row id keeps its low 24 bits";
    EXPECT_EQ(list.keys[2], kCharacter | 501);

    // A second file appends to what the list holds.
    DependencyFileWriter more;
    more.records = {{2, 600}};
    const std::vector<uint8_t> second = more.Build();
    ASSERT_EQ(ParseDependencyFile(second.data(), second.size(), &list), kResultOk);
    ASSERT_EQ(list.count, 4u);
    EXPECT_EQ(list.keys[3], kCharacter | 600);
}

TEST(MagicDependencies, AListKeepsAtMostThirtyTwoKeys)
{
    DependencyFileWriter file;
    for (uint32_t i = 0; i < 40; ++i) {
        file.records.push_back({2, 100 + i});
    }
    const std::vector<uint8_t> bytes = file.Build();
    DependencyList list;
    ASSERT_EQ(ParseDependencyFile(bytes.data(), bytes.size(), &list), kResultOk);
    ASSERT_EQ(list.count, DependencyList::kMaxKeys);
    EXPECT_EQ(list.keys[0], kCharacter | 100);
    EXPECT_EQ(list.keys[31], kCharacter | 131);
}

TEST(MagicDependencies, ANegativeHeaderHasNoList)
{
    DependencyFileWriter file;
    file.header = -1;
    file.records = {{2, 500}};
    const std::vector<uint8_t> bytes = file.Build();
    DependencyList list;
    EXPECT_EQ(ParseDependencyFile(bytes.data(), bytes.size(), &list), kResultOk);
    EXPECT_EQ(list.count, 0u);
    // Only the header is needed to say so.
    EXPECT_EQ(ParseDependencyFile(bytes.data(), 4, &list), kResultOk);
    EXPECT_EQ(list.count, 0u);
}

// Bytes of a written file of three records with one word changed (or the file cut).
std::vector<uint8_t> Damaged(size_t at, uint32_t value, size_t keep = 0)
{
    DependencyFileWriter file;
    file.records = {{2, 500}, {2, 501}, {2, 502}};
    std::vector<uint8_t> bytes = file.Build();
    if (at + 4 <= bytes.size()) {
        std::memcpy(bytes.data() + at, &value, 4);
    }
    if (keep != 0) {
        bytes.resize(keep);
    }
    return bytes;
}

TEST(MagicDependencies, ADamagedFileGivesACodeAndNoKeys)
{
    // Three entries at 8, 20 and 32; records at 44, 52 and 60; 68 bytes.
    const struct {
        std::vector<uint8_t> bytes;
        Result expected;
        const char* why;
    } cases[] = {
        {{}, kResultDependencyFileShort, "empty"},
        {{0, 0, 0}, kResultDependencyFileShort, "shorter than the header word"},
        {{0, 0, 0, 0, 1, 0}, kResultDependencyFileShort, "no whole count"},
        {Damaged(4, 4), kResultDependencyFileDamaged, "a count that reads a record as a fourth entry"},
        {Damaged(4, 0xFFFFFFFFu), kResultDependencyFileDamaged, "a huge count"},
        {Damaged(0, 0, 40), kResultDependencyFileDamaged, "cut inside the entry table"},
        {Damaged(0, 0, 64), kResultDependencyFileDamaged, "cut inside the last record"},
        {Damaged(36, 29), kResultDependencyFileDamaged, "the last record's offset reaches past the end by one byte"},
        {Damaged(24, 0x7FFFFFFFu), kResultDependencyFileDamaged, "an offset far past the end"},
        {Damaged(12, static_cast<uint32_t>(-9)), kResultDependencyFileDamaged, "an offset before the file's start"},
    };
    for (const auto& c : cases) {
        DependencyList list;
        list.count = 1;
        list.keys[0] = 77;
        EXPECT_EQ(ParseDependencyFile(c.bytes.data(), c.bytes.size(), &list), c.expected) << c.why;
        EXPECT_EQ(list.count, 1u) << c.why << ": nothing is appended from a damaged file";
        EXPECT_EQ(list.keys[0], 77u) << c.why;
    }
    // The boundary itself is fine: the last record may end exactly at the file's end, and an
    // offset may point back at an earlier record.
    const std::vector<uint8_t> atEnd = Damaged(36, 28);
    DependencyList list;
    EXPECT_EQ(ParseDependencyFile(atEnd.data(), atEnd.size(), &list), kResultOk);
    const std::vector<uint8_t> shared = Damaged(36, 12);  // entry 2 reads record 0
    DependencyList sharedList;
    ASSERT_EQ(ParseDependencyFile(shared.data(), shared.size(), &sharedList), kResultOk);
    ASSERT_EQ(sharedList.count, 3u);
    EXPECT_EQ(sharedList.keys[2], kCharacter | 500);
}

class MagicDependencyCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_resourceRequestList = CreateWorldObject<ResourceRequestList>();
        g_resourceCache = CreateWorldObject<ResourceCache>();
        ASSERT_TRUE(g_resourceCache->Initialize());
    }
    void TearDown() override
    {
        if (m_request != nullptr) {
            m_request->Release();
        }
        for (Resource* file : m_files) {
            file->Release();
        }
        g_resourceCache->Shutdown();
        DestroyWorldObject(g_resourceCache);
        DestroyWorldObject(g_resourceRequestList);
    }
    // A resident file of that path with these bytes, findable in the cache.
    void AddFile(const char* path, std::vector<uint8_t> bytes)
    {
        m_bytes.push_back(std::move(bytes));
        auto* file = new Resource();
        file->SetPath(path);
        file->SetLoadState(Resource::kLoadFinished);
        file->SetBorrowedData(m_bytes.back().data(), m_bytes.back().size());
        m_files.push_back(file);
        if (m_request == nullptr) {
            m_request = g_resourceRequestList->CreateKindRequest(1);
        }
        m_request->AddResource(file);
    }
    void Complete() { g_resourceRequestList->CompleteReady(); }

private:
    ResourceRequestSet* m_request = nullptr;
    std::vector<Resource*> m_files;
    std::vector<std::vector<uint8_t>> m_bytes;
};

TEST_F(MagicDependencyCache, TheListComesFromTheResidentDependencyFile)
{
    DependencyFileWriter file;
    file.records = {{2, 500}, {1, 9}};
    AddFile("magic/bolt.dep", file.Build());
    AddFile("magic/broken.dep", {1, 0, 0, 0, 9, 0, 0, 0});
    Complete();

    DependencyList list;
    ASSERT_EQ(ReadDependencyList("Magic/Bolt.mgc", &list), kResultOk);
    ASSERT_EQ(list.count, 2u);
    EXPECT_EQ(list.keys[0], kCharacter | 500);
    EXPECT_EQ(list.keys[1], kKind3 | 9);

    DependencyList missing;
    EXPECT_EQ(ReadDependencyList("magic/none.mgc", &missing), kResultOk);
    EXPECT_EQ(missing.count, 0u) << "a resource without a dependency file has no dependencies";

    DependencyList damaged;
    EXPECT_EQ(ReadDependencyList("magic/broken.mgc", &damaged), kResultDependencyFileDamaged);
    EXPECT_EQ(damaged.count, 0u);
}

}  // namespace

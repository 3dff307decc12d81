#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "data/resource/EmcbResource.h"
#include "data/resource/EpbResource.h"
#include "data/resource/MapDataBytes.h"
#include "data/resource/MapDataKinds.h"
#include "data/resource/MergeGridResource.h"
#include "data/resource/VebResource.h"
#include "data/resource/VglbResource.h"
#include "tools/content/MapDataWriter.h"

namespace {

struct ReleaseResource {
    void operator()(Resource* resource) const { resource->Release(); }
};
template <class Kind>
using Held = std::unique_ptr<Kind, ReleaseResource>;

// Loads `bytes` (which must outlive the resource: whole-file kinds borrow them) into a new
// resource of the kind. The ".epb" kind reads in steps through its request.
template <class Kind>
Held<Kind> LoadKind(const std::vector<uint8_t>& bytes)
{
    Held<Kind> resource(new Kind());
    resource->SetPath("map/m00/test.bin");
    if (std::is_same_v<Kind, EpbResource>) {
        resource->SetFlags(Resource::kFlagCopyMemory);
    }
    resource->LoadFromMemoryNow(bytes.data(), bytes.size());
    return resource;
}

std::vector<uint8_t> Records(size_t count, uint8_t seed)
{
    std::vector<uint8_t> bytes(count * 24);
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<uint8_t>(i + seed);
    }
    return bytes;
}

void Put32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value)
{
    std::memcpy(bytes.data() + offset, &value, 4);
}

EpbFileContent FullEpb(uint32_t version)
{
    EpbFileContent content;
    content.version = version;
    content.arrays[0] = Records(2, 1);
    content.arrays[2] = Records(3, 50);
    content.blockA = {1, 2, 3, 4, 5};
    content.blockC = {9, 8, 7};
    content.named = {{0x101, 3, "chara/ch0001"}, {0x202, 5, "obj/box"}};
    return content;
}

TEST(MapDataKindsTest, EpbReadsArraysBlocksAndNamedEntries)
{
    const std::vector<uint8_t> bytes = WriteEpbFile(FullEpb(0x2021090A));
    Held<EpbResource> epb = LoadKind<EpbResource>(bytes);
    ASSERT_EQ(epb->GetResultState(), Resource::kResultLoaded) << std::hex << epb->GetLastError();
    EXPECT_EQ(epb->GetVersion(), 0x2021090Au);
    EXPECT_EQ(epb->GetRecordCount(0), 2u);
    EXPECT_EQ(epb->GetRecordCount(1), 0u);
    EXPECT_EQ(epb->GetRecords(1), nullptr);
    ASSERT_NE(epb->GetRecords(2), nullptr);
    EXPECT_EQ(epb->GetRecords(2)[0], 50);
    EXPECT_EQ(epb->GetRecords(2)[71], static_cast<uint8_t>(71 + 50));
    ASSERT_NE(epb->GetBlockA(), nullptr);
    EXPECT_EQ(epb->GetBlockA()[4], 5);
    EXPECT_EQ(epb->GetBlockC()[2], 7);
    ASSERT_EQ(epb->GetNamedEntries().size(), 2u);
    EXPECT_EQ(epb->GetNamedEntries()[0].id, 0x101u);
    EXPECT_EQ(epb->GetNamedEntries()[0].kind, 3);
    EXPECT_STREQ(epb->GetNamedEntries()[0].name.Text(), "chara/ch0001");
    EXPECT_EQ(epb->GetNamedEntries()[1].kind, 5);
    EXPECT_STREQ(epb->GetNamedEntries()[1].name.Text(), "obj/box");
    EXPECT_TRUE(epb->HasFlags(Resource::kFlagKeepName));
}

TEST(MapDataKindsTest, OldEpbFilesGiveEveryNamedEntryKind8)
{
    const std::vector<uint8_t> bytes = WriteEpbFile(FullEpb(0x20210909));
    Held<EpbResource> epb = LoadKind<EpbResource>(bytes);
    ASSERT_EQ(epb->GetResultState(), Resource::kResultLoaded);
    for (const EpbResource::NamedEntry& entry : epb->GetNamedEntries()) {
        EXPECT_EQ(entry.kind, 8);
    }
}

TEST(MapDataKindsTest, AnEmptyEpbLoadsWithOnlyItsHeader)
{
    const std::vector<uint8_t> bytes = WriteEpbFile(EpbFileContent{});
    ASSERT_EQ(bytes.size(), EpbResource::kHeaderSize);
    Held<EpbResource> epb = LoadKind<EpbResource>(bytes);
    ASSERT_EQ(epb->GetResultState(), Resource::kResultLoaded);
    EXPECT_NE(epb->GetHeader(), nullptr);
    EXPECT_TRUE(epb->GetNamedEntries().empty());
    EXPECT_EQ(epb->GetBlockA(), nullptr);
}

TEST(MapDataKindsTest, MergeGridReadsNamesKeysAndCells)
{
    MergeGridFileContent content;
    content.originX = 100.0f;
    content.originZ = 50.0f;
    content.width = 256;
    content.depth = 128;
    content.cellSize = 32;
    content.sortedKeys = {(uint64_t{1} << 32) | 2, (uint64_t{3} << 32) | 4, (uint64_t{7} << 32) | 1};
    content.names = {"mergegrid/a", "mergegrid/bb"};
    content.keyPairs = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    content.section1 = {1, 1};
    content.section2 = {2, 2};
    const std::vector<uint8_t> bytes = WriteMergeGridFile(content);
    Held<MergeGridResource> grid = LoadKind<MergeGridResource>(bytes);
    ASSERT_EQ(grid->GetResultState(), Resource::kResultLoaded) << std::hex << grid->GetLastError();
    ASSERT_EQ(grid->GetNames().size(), 2u);
    EXPECT_STREQ(grid->GetNames()[1].Text(), "mergegrid/bb");
    EXPECT_TRUE(grid->HasKey(3, 4));
    EXPECT_TRUE(grid->HasKey(7, 1));
    EXPECT_FALSE(grid->HasKey(4, 3));
    ASSERT_EQ(grid->GetKeyPairCount(), 2u);
    EXPECT_EQ(grid->GetKeys1()[1], (uint64_t{5} << 32) | 6);
    EXPECT_EQ(grid->GetKeys2()[1], (uint64_t{8} << 32) | 7);
    EXPECT_EQ(grid->GetSection1()[0], 1);
    EXPECT_EQ(grid->GetSection2()[0], 2);

    // Column 1 (x + 100 = 40), row 2 (z + 50 = 70): bits 0 and 3.
    EXPECT_EQ(grid->CellIndexAt(-60.0f, 20.0f), 0b1001u);
    EXPECT_EQ(grid->CellIndexAt(-500.0f, -500.0f), 0u) << "left of the grid: column 0";
    // Beyond the width the column is width / cell size (8), not the last cell (7).
    EXPECT_EQ(grid->CellIndexAt(10000.0f, -50.0f), 0b1000000u);
}

TEST(MapDataKindsTest, VebReadsItsNames)
{
    const std::vector<uint8_t> bytes = WriteVebFile({"ev/one", "ev/two", "ev/three"});
    Held<VebResource> veb = LoadKind<VebResource>(bytes);
    ASSERT_EQ(veb->GetResultState(), Resource::kResultLoaded);
    ASSERT_EQ(veb->GetNames().size(), 3u);
    EXPECT_STREQ(veb->GetNames()[2].Text(), "ev/three");
    EXPECT_EQ(veb->GetHeader(), bytes.data());
}

TEST(MapDataKindsTest, VglbLoadsOnlyTheCurrentVersion)
{
    const std::vector<uint8_t> current = WriteVglbFile(0x20190208, 16);
    Held<VglbResource> good = LoadKind<VglbResource>(current);
    EXPECT_EQ(good->GetResultState(), Resource::kResultLoaded);
    EXPECT_EQ(good->GetHeader(), current.data());

    const std::vector<uint8_t> old = WriteVglbFile(0x20190207, 16);
    Held<VglbResource> bad = LoadKind<VglbResource>(old);
    EXPECT_EQ(bad->GetResultState(), Resource::kResultFailed);
    EXPECT_EQ(bad->GetLastError(), kResultMapDataBad);
}

TEST(MapDataKindsTest, EmcbKeepsItsHeader)
{
    const std::vector<uint8_t> bytes = WriteEmcbFile(40);
    Held<EmcbResource> emcb = LoadKind<EmcbResource>(bytes);
    EXPECT_EQ(emcb->GetResultState(), Resource::kResultLoaded);
    EXPECT_EQ(emcb->GetHeader(), bytes.data());
}

TEST(MapDataKindsTest, FactoriesByExtension)
{
    for (const char* extension : {"epb", "mgb", "veb", "vglb", "emcb"}) {
        const ResourceFactory factory = MapDataKindFactory(extension);
        ASSERT_FALSE(factory.IsEmpty()) << extension;
        Resource* made = factory(nullptr);
        ASSERT_NE(made, nullptr);
        made->Release();
    }
    EXPECT_TRUE(MapDataKindFactory("tex").IsEmpty());
}

// Files that list more than they hold: each fails with 0x96150023 instead of reading past its
// bytes.
struct BadFile {
    const char* what;
    std::vector<uint8_t> (*make)();
};

template <class Kind>
void ExpectRefused(const BadFile& file)
{
    const std::vector<uint8_t> bytes = file.make();
    Held<Kind> resource = LoadKind<Kind>(bytes);
    EXPECT_EQ(resource->GetResultState(), Resource::kResultFailed) << file.what;
    EXPECT_EQ(resource->GetLastError(), kResultMapDataBad) << file.what;
}

TEST(MapDataKindsTest, EpbRefusesWhatItsBytesDoNotHold)
{
    const BadFile files[] = {
        {"short header", [] { return std::vector<uint8_t>(100, 0); }},
        {"array beyond the file", [] {
             auto bytes = WriteEpbFile(FullEpb(0x2021090A));
             Put32(bytes, 76 + 4, 0x10000000);  // array 1: a huge count
             return bytes;
         }},
        {"array count times size wraps", [] {
             auto bytes = WriteEpbFile(FullEpb(0x2021090A));
             Put32(bytes, 76 + 12, 0xFFFFFFFF);
             Put32(bytes, 92 + 12, 0);
             return bytes;
         }},
        {"block A beyond the file", [] {
             auto bytes = WriteEpbFile(FullEpb(0x2021090A));
             Put32(bytes, 140, static_cast<uint32_t>(bytes.size() - 2));
             return bytes;
         }},
        {"block C beyond the file", [] {
             auto bytes = WriteEpbFile(FullEpb(0x2021090A));
             Put32(bytes, 152, 0x7FFFFFFF);
             return bytes;
         }},
        {"more named entries than block B holds", [] {
             auto bytes = WriteEpbFile(FullEpb(0x2021090A));
             Put32(bytes, 124, 40);
             return bytes;
         }},
        {"name offset past block B", [] {
             auto bytes = WriteEpbFile(FullEpb(0x2021090A));
             const uint32_t blockB = map_data::Read32(bytes.data(), 128);
             bytes[blockB + 1] = 0xF0;
             return bytes;
         }},
        {"name without its zero", [] {
             EpbFileContent content;
             content.named = {{1, 1, "abc"}};
             auto bytes = WriteEpbFile(content);
             bytes.back() = 'x';  // block B ends the file
             return bytes;
         }},
    };
    for (const BadFile& file : files) {
        ExpectRefused<EpbResource>(file);
    }
}

TEST(MapDataKindsTest, EpbWithNamedEntriesButNoBlockBFailsForMemory)
{
    auto bytes = WriteEpbFile(FullEpb(0x2021090A));
    Put32(bytes, 132, 0);
    Held<EpbResource> epb = LoadKind<EpbResource>(bytes);
    EXPECT_EQ(epb->GetResultState(), Resource::kResultFailed);
    EXPECT_EQ(epb->GetLastError(), kResultMapDataNoMemory);
}

std::vector<uint8_t> GoodGrid()
{
    MergeGridFileContent content;
    content.width = 64;
    content.depth = 64;
    content.cellSize = 16;
    content.sortedKeys = {1, 2};
    content.names = {"mergegrid/a"};
    content.keyPairs = {{1, 2, 3, 4}};
    return WriteMergeGridFile(content);
}

TEST(MapDataKindsTest, MergeGridRefusesWhatItsBytesDoNotHold)
{
    const BadFile files[] = {
        {"short header", [] { return std::vector<uint8_t>(60, 0); }},
        {"sorted keys beyond the file", [] {
             auto bytes = GoodGrid();
             Put32(bytes, 52, 0x20000000);
             return bytes;
         }},
        {"name table beyond the file", [] {
             auto bytes = GoodGrid();
             Put32(bytes, 64, static_cast<uint32_t>(bytes.size()));
             return bytes;
         }},
        {"name record beyond the file", [] {
             auto bytes = GoodGrid();
             Put32(bytes, map_data::Read32(bytes.data(), 64), 0x00FFFFFF);
             return bytes;
         }},
        {"key pairs beyond the file", [] {
             auto bytes = GoodGrid();
             Put32(bytes, 96, 0x10000001);
             return bytes;
         }},
        {"section 2 beyond the file", [] {
             auto bytes = GoodGrid();
             Put32(bytes, 44, 1);
             Put32(bytes, 48, 0xFFFFFF00);
             return bytes;
         }},
    };
    for (const BadFile& file : files) {
        ExpectRefused<MergeGridResource>(file);
    }
}

TEST(MapDataKindsTest, VebRefusesWhatItsBytesDoNotHold)
{
    const BadFile files[] = {
        {"short header", [] { return std::vector<uint8_t>(20, 0); }},
        {"name count beyond the file", [] {
             auto bytes = WriteVebFile({"a", "b"});
             Put32(bytes, 16, 0x40000000);
             return bytes;
         }},
        {"name text without its zero", [] {
             auto bytes = WriteVebFile({"abc"});
             bytes.back() = 'x';
             return bytes;
         }},
    };
    for (const BadFile& file : files) {
        ExpectRefused<VebResource>(file);
    }
    ExpectRefused<VglbResource>({"vglb shorter than its version", [] { return std::vector<uint8_t>{8, 2}; }});
}

}  // namespace

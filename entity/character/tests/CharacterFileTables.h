#pragma once
// The data tables of one character's files, built with the project's table writer: character
// row 11 (table 26: character 500 variant 2, weapon rows 61 and 62), its variant and appearance
// rows, body, face and head rows, animation set 100 with its entries, feature names and lists,
// timeline sets 90 and 91 with their availability rows, weapon kinds "sword" and "shield", a rig
// set, and an object row 21 (table 37) and prop-like rows of tables 28 and 540 that reach the same
// character. Shared by the character file, animation and sound tests.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "tools/content/TableWriter.h"
#include "tools/content/TestTableSet.h"

namespace character_files_test {

constexpr uint32_t kFilesCharacterRow = 11;
constexpr uint32_t kFilesObjectRow = 21;
constexpr uint32_t kFilesCharacterId = 500;
constexpr uint32_t kFilesVariant = 2;
constexpr uint32_t kFilesAnimationSet = 100;
constexpr uint16_t kFilesSkeletonNumber = 12;

// A data record: fields at byte offsets, then texts and lists appended after the fields with
// their offsets written into the fields.
class FileRecord {
public:
    explicit FileRecord(size_t fields) : m_bytes(fields, 0) {}
    FileRecord& Word(uint32_t at, uint32_t value) { return Put(at, &value, 4); }
    FileRecord& Half(uint32_t at, uint16_t value) { return Put(at, &value, 2); }
    FileRecord& Byte(uint32_t at, uint8_t value) { return Put(at, &value, 1); }
    // A text field: offset from the record start.
    FileRecord& Text(uint32_t at, const std::string& text)
    {
        Word(at, static_cast<uint32_t>(m_bytes.size()));
        Append(text);
        return *this;
    }
    // A list of 32-bit values: {offset, count} at `at`.
    FileRecord& Words(uint32_t at, std::initializer_list<uint32_t> values)
    {
        Align();
        Word(at, static_cast<uint32_t>(m_bytes.size())).Word(at + 4, static_cast<uint32_t>(values.size()));
        for (uint32_t v : values) {
            const size_t where = m_bytes.size();
            m_bytes.resize(where + 4);
            std::memcpy(&m_bytes[where], &v, 4);
        }
        return *this;
    }
    // A list of texts: {offset, count} at `at`; each element the offset of its text from the
    // start of the list.
    FileRecord& Texts(uint32_t at, const std::vector<std::string>& texts)
    {
        Align();
        const size_t list = m_bytes.size();
        Word(at, static_cast<uint32_t>(list)).Word(at + 4, static_cast<uint32_t>(texts.size()));
        m_bytes.resize(list + 4 * texts.size());
        for (size_t i = 0; i < texts.size(); ++i) {
            const uint32_t offset = static_cast<uint32_t>(m_bytes.size() - list);
            std::memcpy(&m_bytes[list + 4 * i], &offset, 4);
            Append(texts[i]);
        }
        return *this;
    }
    std::vector<uint8_t> Build()
    {
        Align();
        return m_bytes;
    }

private:
    FileRecord& Put(uint32_t at, const void* value, size_t size)
    {
        std::memcpy(&m_bytes[at], value, size);
        return *this;
    }
    void Append(const std::string& text)
    {
        m_bytes.insert(m_bytes.end(), text.begin(), text.end());
        m_bytes.push_back(0);
    }
    void Align()
    {
        while (m_bytes.size() % 4 != 0) {
            m_bytes.push_back(0);
        }
    }
    std::vector<uint8_t> m_bytes;
};

inline const std::initializer_list<int32_t> kCharacterFileTableIds = {26,  37,  28,  368, 457, 540, 482, 503, 268, 266, 267,
                                                                      103, 98,  483, 732, 831, 252, 812, 813, 486, 485};

// Fills every table of the character's files through `fillTable` (a callable taking the table
// id and its writer, answering true when the table was filled). `animationSet` lets a test
// replace the animation set row; the variant row lists `locatorFiles` locator files
// "chara/loc<i>.lcb" and the effects "effect/chara/c0012.eff" and "" (an empty entry).
template <class FillTable>
bool FillCharacterFileTables(FillTable fillTable, std::vector<uint8_t> animationSet = {}, uint32_t locatorFiles = 0)
{
    bool ok = true;
    auto fill = [&](uint32_t id, const TableWriter& writer) { ok = fillTable(id, writer) && ok; };

    TableWriter characters(1);
    characters.AddRow({kFilesCharacterRow}, FileRecord(200).Word(12, kFilesCharacterId).Word(16, kFilesVariant).Word(20, 61).Word(24, 62).Build());
    characters.AddRow({12}, FileRecord(200).Word(12, kFilesCharacterId).Word(16, kFilesVariant).Word(20, 61).Word(24, 0).Build());
    fill(26, characters);
    TableWriter objects(1);
    objects.AddRow({kFilesObjectRow}, FileRecord(96).Word(8, kFilesCharacterId).Word(12, kFilesVariant).Build());
    fill(37, objects);
    TableWriter weapons(1);
    weapons.AddRow({61}, FileRecord(32).Word(4, kFilesCharacterId).Word(8, kFilesVariant).Half(16, 2).Build());
    weapons.AddRow({62}, FileRecord(32).Word(4, kFilesCharacterId).Word(8, kFilesVariant).Half(16, 3).Build());
    fill(28, weapons);
    TableWriter sources(1);
    sources.AddRow({5}, FileRecord(16).Word(4, kFilesCharacterId).Word(8, kFilesVariant).Build());
    fill(540, sources);

    std::vector<std::string> locators;
    for (uint32_t i = 0; i < locatorFiles; ++i) {
        locators.push_back("chara/loc" + std::to_string(i) + ".lcb");
    }
    TableWriter variants(2);
    variants.AddRow({kFilesCharacterId, kFilesVariant}, FileRecord(192)
                                                            .Word(4, 70)
                                                            .Word(8, 1)
                                                            .Word(36, 90)
                                                            .Word(148, 91)
                                                            .Word(172, 3)
                                                            .Byte(177, 4)
                                                            .Texts(16, locators)
                                                            .Texts(124, {"effect/chara/c0012.eff", ""})
                                                            .Build());
    fill(482, variants);
    TableWriter appearances(2);
    appearances.AddRow({70, 1}, FileRecord(32).Word(4, 80).Word(8, kFilesAnimationSet).Word(12, 81).Word(16, 82).Build());
    fill(503, appearances);
    TableWriter bodies(1);
    bodies.AddRow({81}, FileRecord(48).Text(4, "body_a").Half(40, 5).Text(12, "se_motion").Text(16, "se_foot").Text(20, "se_detect").Build());
    fill(268, bodies);
    TableWriter faces(1);
    faces.AddRow({80}, FileRecord(32).Text(8, "smile").Text(12, "face_a").Half(20, 3).Half(22, 4).Half(24, 6).Build());
    fill(266, faces);
    TableWriter heads(1);
    heads.AddRow({82}, FileRecord(32).Text(12, "head_a").Half(20, 2).Half(22, 9).Build());
    fill(267, heads);

    if (animationSet.empty()) {
        animationSet = FileRecord(96)
                           .Texts(4, {"lod/a.skp", "lod/b.skp", "lod/c.skp", "lod/d.skp", "lod/e.skp"})
                           .Words(12, {7, 0, 3})
                           .Words(20, {40})
                           .Text(28, "ctrl.pcd")
                           .Text(32, "/common/rig.pbla")
                           .Texts(36, {"k0", "k1", "k2", "k3", "k4", "k5"})
                           .Text(48, "sub.fsc")
                           .Text(52, "motion.bnmb")
                           .Text(56, "track.trk")
                           .Text(60, "react.hitr")
                           .Text(64, "eye.eyeb")
                           .Text(68, "body.bdyb")
                           .Text(72, "motion_1.bnmb")
                           .Text(76, "motion_2.bnmb")
                           .Text(80, "link.dglk")
                           .Text(84, "ride.ride")
                           .Half(92, kFilesSkeletonNumber)
                           .Byte(94, 1)
                           .Build();
    }
    TableWriter sets(1);
    sets.AddRow({kFilesAnimationSet}, animationSet);
    fill(103, sets);
    TableWriter entries(1);
    entries.AddRow({3}, FileRecord(8).Text(4, "entry/three.anmb").Build());
    entries.AddRow({7}, FileRecord(8).Text(4, "entry/seven.anmb").Build());
    fill(98, entries);
    TableWriter timelineSets(1);
    timelineSets.AddRow({90}, FileRecord(32).Word(4, 900).Word(8, 901).Half(24, 5).Build());
    timelineSets.AddRow({91}, FileRecord(32).Half(24, 6).Build());
    fill(483, timelineSets);
    TableWriter common(2);
    common.AddRow({kFilesSkeletonNumber, 5}, FileRecord(8).Byte(4, 1).Build());
    common.AddRow({kFilesSkeletonNumber, 6}, FileRecord(8).Build());
    fill(732, common);
    TableWriter weaponTimelines(2);
    weaponTimelines.AddRow({kFilesSkeletonNumber * 10000u + 5, 203}, FileRecord(8).Byte(4, 1).Build());
    fill(831, weaponTimelines);
    TableWriter kinds(1);
    kinds.AddRow({2}, FileRecord(8).Text(4, "sword").Build());
    kinds.AddRow({3}, FileRecord(8).Text(4, "shield").Build());
    fill(252, kinds);
    TableWriter faceAnimations(2);
    faceAnimations.AddRow({kFilesSkeletonNumber, 3}, FileRecord(8).Byte(4, 1).Build());
    fill(812, faceAnimations);
    TableWriter headAnimations(2);
    headAnimations.AddRow({1, 1}, FileRecord(8).Byte(4, 1).Build());
    fill(813, headAnimations);
    TableWriter rigSets(1);
    rigSets.AddRow({44}, FileRecord(136).Words(120, {1, 2}).Words(128, {3}).Build());
    rigSets.AddRow({45}, FileRecord(136).Words(120, {1, 99}).Build());
    fill(486, rigSets);
    TableWriter rigParts(1);
    for (uint32_t id : {1u, 2u, 3u}) {
        rigParts.AddRow({id}, FileRecord(8).Word(4, id * 10).Build());
    }
    fill(485, rigParts);
    return ok;
}

// The same into a test table set.
inline bool FillCharacterFileTables(TestTableSet& tables, std::vector<uint8_t> animationSet = {})
{
    return FillCharacterFileTables([&](uint32_t id, const TableWriter& writer) { return tables.Fill(id, writer); },
                                   std::move(animationSet));
}

}  // namespace character_files_test

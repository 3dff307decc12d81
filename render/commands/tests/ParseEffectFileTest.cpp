#include "gpu/pipeline/BindingLayout.h"
#include "gpu/pipeline/GpuShader.h"
#include "gpu/pipeline/ShaderHandle.h"
#include "render/commands/EffectData.h"
#include "render/commands/tests/EffectTestKit.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>

namespace {

class ParseEffectFileTest : public ::testing::Test {
protected:
    ParseEffectFileTest() : image(WriteEffectFile(StandardEffect())) {}
    ~ParseEffectFileTest() override { effect.Release(); }

    bool Parse(const std::vector<uint8_t>& bytes) { return ParseEffectFile(effect, bytes.data(), bytes.size(), kit.services); }

    EffectServicesKit kit;
    std::vector<uint8_t> image;
    EffectData effect;
};

TEST_F(ParseEffectFileTest, AWrittenFileBecomesShaderObjectsTablesAndSamplerIds)
{
    ASSERT_TRUE(Parse(image));
    EXPECT_EQ(effect.valueA, 0xA11CEu);
    EXPECT_EQ(effect.valueB, 0u);
    EXPECT_EQ(effect.shaderObjectCount, 5u);
    ASSERT_NE(effect.shaderObjects[0], nullptr);
    EXPECT_EQ(effect.shaderObjects[0]->Implementation()->Stage(), kShaderStageVertex);
    ASSERT_NE(effect.shaderObjects[1], nullptr);
    // The other device mode's entry is skipped, and an entry without bytecode makes nothing.
    EXPECT_EQ(effect.shaderObjects[2], nullptr);
    EXPECT_EQ(effect.shaderObjects[3], nullptr);
    ASSERT_NE(effect.shaderObjects[4], nullptr);
    EXPECT_EQ(effect.pipelineCount, 2u);
    EXPECT_EQ(effect.pipelines[0].optionCount, 2u);
    EXPECT_EQ(effect.indexPool[effect.pipelines[0].optionTable], 6u);
    // The pixel shader's slots were named in order: constant buffer, two resources, a sampler.
    EXPECT_EQ(kit.constantBuffers.GetId("Scene"), 0u);
    EXPECT_EQ(kit.resources.GetId("Normal"), 1u);
    const uint32_t* words = effect.shaderObjects[1]->Implementation()->Layout()->SlotWords();
    EXPECT_EQ(words[2] >> 16, 1u);
    EXPECT_EQ(words[4], 2u | 7u << 8);  // unnamed: register and second byte, id 0
    // Static sampler names became ids.
    ASSERT_EQ(effect.staticSamplerCount, 2u);
    EXPECT_EQ(effect.staticSamplerIds[0], kit.samplers.GetId("Linear"));
    EXPECT_EQ(effect.staticSamplerIds[1], kit.samplers.GetId("Point"));
    EXPECT_EQ(effect.staticSamplerDescriptors[0], 0x80000011u);
}

TEST_F(ParseEffectFileTest, ReleaseEmptiesTheRecord)
{
    ASSERT_TRUE(Parse(image));
    effect.Release();
    EXPECT_TRUE(effect.IsEmpty());
    EXPECT_EQ(effect.shaderObjectCount, 0u);
    EXPECT_EQ(effect.valueA, 0u);
    EXPECT_EQ(effect.shaderObjects, nullptr);
}

TEST_F(ParseEffectFileTest, AFileWithoutSignaturesOrShadersStillParses)
{
    TecContent content;
    content.samplers = {{"Only", 5}};
    content.valueB = 3;
    ASSERT_TRUE(Parse(WriteEffectFile(content)));
    EXPECT_EQ(effect.shaderObjectCount, 0u);
    EXPECT_EQ(effect.pipelineCount, 0u);
    EXPECT_EQ(effect.valueB, 3u);
    EXPECT_EQ(effect.staticSamplerIds[0], kit.samplers.GetId("Only"));
}

// Every refusal leaves the record as it was and keeps nothing.
TEST_F(ParseEffectFileTest, BrokenFilesAreRefused)
{
    const EffectFileHeader header = EffectHeaderOf(image);
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    const Case cases[] = {
        {"version 13", [](auto& f) { f[4] = 13; }},
        {"flag bit 0 clear", [](auto& f) { f[5] = 0; }},
        {"wrong magic", [](auto& f) { f[2] = 'X'; }},
        {"shorter than the header", [](auto& f) { f.resize(100); }},
        {"data size past the image", [](auto& f) { f.resize(f.size() - 1); }},
        {"data size of 4 GiB", [](auto& f) { PatchEffect<uint32_t>(f, offsetof(EffectFileHeader, dataSize), 0xFFFFFFF0u); }},
        {"table offset past the block",
         [&](auto& f) { PatchEffect(f, offsetof(EffectFileHeader, variantOffset), header.dataSize + 8); }},
        {"misaligned shader-object array",
         [&](auto& f) { PatchEffect(f, offsetof(EffectFileHeader, shaderObjectOffset), header.shaderObjectOffset + 4); }},
        {"creation count past the block",
         [](auto& f) { PatchEffect<uint32_t>(f, offsetof(EffectFileHeader, creationCount), 0x10000000u); }},
        {"signature count past the block",
         [](auto& f) { PatchEffect<uint32_t>(f, offsetof(EffectFileHeader, signatureCount), 0x40000000u); }},
        {"sampler ids written over the shader objects",
         [&](auto& f) { PatchEffect(f, offsetof(EffectFileHeader, samplerNameOffset), header.shaderObjectOffset + 8); }},
        {"static sampler count past the block",
         [](auto& f) { PatchEffect<uint32_t>(f, offsetof(EffectFileHeader, staticSamplerCount), 0x7FFFFFFFu); }},
        {"sampler name outside the strings",
         [&](auto& f) { PatchEffect<uint16_t>(f, kEffectHeaderBytes + header.samplerNameOffset, 0xFFF0); }},
        {"string without its terminator",
         [&](auto& f) {
             // The last string runs into the next table.
             const uint32_t end = header.bindingLayoutOffset;
             for (uint32_t i = header.stringOffset; i < end; ++i)
                 if (f[kEffectHeaderBytes + i] == 0)
                     f[kEffectHeaderBytes + i] = 'z';
         }},
        {"slot references past their table",
         [&](auto& f) { PatchEffect<uint16_t>(f, kEffectHeaderBytes + header.signatureOffset + 4 + 2, 0x7000); }},
        {"binding layout past its table",
         [&](auto& f) { PatchEffect<uint16_t>(f, kEffectHeaderBytes + header.signatureOffset + 4, 40); }},
        {"bytecode past its area",
         [&](auto& f) { PatchEffect<uint32_t>(f, kEffectHeaderBytes + header.creationOffset + 4, 0x100000u); }},
        {"creation entry without a signature",
         [&](auto& f) { PatchEffect<uint32_t>(f, kEffectHeaderBytes + header.creationOffset + 8, 9); }},
        {"unreadable bytecode",
         [&](auto& f) {
             const uint32_t at = kEffectHeaderBytes + header.bytecodeOffset;
             f[at] = 'Z';
             f[at + 1] = 'Z';
         }},
        {"stage kind past compute", [&](auto& f) { f[kEffectHeaderBytes + header.creationOffset + 12] = 6; }},
        {"zero option modulus",
         [&](auto& f) { PatchEffect<uint32_t>(f, kEffectHeaderBytes + header.indexPoolOffset + 4, 0); }},
        {"option table past the pool",
         [&](auto& f) { PatchEffect<uint32_t>(f, kEffectHeaderBytes + header.pipelineOffset, 0x1000); }},
        {"passes past the render states",
         [&](auto& f) { PatchEffect<uint32_t>(f, kEffectHeaderBytes + header.pipelineOffset + 20, 50); }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> damaged = image;
        c.damage(damaged);
        effect.valueA = 0x5EED;
        EXPECT_FALSE(Parse(damaged)) << c.name;
        EXPECT_TRUE(effect.IsEmpty()) << c.name;
        EXPECT_EQ(effect.valueA, 0x5EEDu) << c.name;
    }
    // The signatures made on the way were given back.
    kit.layouts.Purge();
    EXPECT_EQ(kit.layouts.EntryCount(), 0u);
}

TEST_F(ParseEffectFileTest, ASignatureMayListEverySlotItsCountsAllow)
{
    TecContent content;
    TecSignature full;
    for (uint32_t i = 0; i < 15; ++i)
        full.constantBuffers.push_back({static_cast<uint8_t>(i), 0, "c" + std::to_string(i)});
    for (uint32_t i = 0; i < 255; ++i)
        full.resources.push_back({static_cast<uint8_t>(i), 0, "r" + std::to_string(i)});
    for (uint32_t i = 0; i < 31; ++i)
        full.samplers.push_back({static_cast<uint8_t>(i), 0, "s" + std::to_string(i)});
    for (uint32_t i = 0; i < 15; ++i)
        full.unnamed.push_back({static_cast<uint8_t>(i), 0, ""});
    content.signatures = {full};
    content.shaders = {{1, 2, 0, TecShaderBytecode(host::gpu::ShaderStage::kPixel, "full.pixel")}};
    ASSERT_TRUE(Parse(WriteEffectFile(content)));
    const BindingLayout* layout = effect.shaderObjects[0]->Implementation()->Layout();
    ASSERT_EQ(layout->SlotWordCount(), kMaxSignatureSlots);
    // The last unnamed slot: register 14, id 0.
    EXPECT_EQ(layout->SlotWords()[kMaxSignatureSlots - 1], 14u);
    EXPECT_EQ(layout->SlotWords()[15 + 254] >> 16, kit.resources.GetId("r254"));
}

TEST_F(ParseEffectFileTest, AFullSamplerTableGivesTheNoIdThatBindingSkips)
{
    ShaderNameTable tiny;
    tiny.Initialize(1);
    tiny.GetId("Taken");
    EffectParseServices services = kit.services;
    services.samplerNames = &tiny;
    ASSERT_TRUE(ParseEffectFile(effect, image.data(), image.size(), services));
    EXPECT_EQ(effect.staticSamplerIds[0], ShaderNameTable::kNoId);
    // The pixel shader's sampler slot keeps the no-id too.
    const uint32_t* words = effect.shaderObjects[1]->Implementation()->Layout()->SlotWords();
    EXPECT_EQ(words[3] >> 16, ShaderNameTable::kNoId);
}

}  // namespace

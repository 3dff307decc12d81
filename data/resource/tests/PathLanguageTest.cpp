#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/path/PathHash.h"
#include "data/resource/Resource.h"
#include "data/resource/ResourceManager.h"
#include "data/resource/ResourceMemory.h"
#include "data/resource/ResourceResults.h"
#include "data/resource/tests/StandaloneResource.h"
#include "platform/core/Language.h"

namespace {

std::vector<std::string> g_reloads;

// A localised kind whose bytes are its path; logs each reload with the language it reloads in.
class LocalisedEcho final : public PathEchoResource {
public:
    // No file is found, so the kind keeps its localised flag itself.
    LocalisedEcho() { SetFlags(kFlagLocalised | kFlagKeepLocalised); }
    int32_t Update() override
    {
        return GetLoadState() == kLoadReading ? EchoPath() : kStepIdle;
    }
    void BeforeReload(const void*, uint64_t) override
    {
        g_reloads.push_back(std::string(GetPath()) + " " + std::to_string(GetLanguage()));
    }
};

Resource* CreateLocalised(void*, void*)
{
    return new LocalisedEcho();
}

uint32_t Answer(void* context)
{
    return *static_cast<uint32_t*>(context);
}

class PathLanguageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_reloads.clear();
        ASSERT_EQ(LanguageSettings::Get(), nullptr) << "these tests use the text language of no settings (1)";
        manager = ResourceManager::Create(1);
        ASSERT_EQ(manager->Initialize(), 0);
        ASSERT_EQ(manager->RegisterKind(ResourceFactory::Make(&CreateLocalised), "loc"), 0);
    }
    void TearDown() override
    {
        for (Resource* resource : held)
            resource->Release();
        manager->Shutdown();
        ResourceManager::Destroy();
        GetVoiceLanguageHooks() = VoiceLanguageHooks{};
    }
    Resource* LoadHeld(const char* path)
    {
        Resource* resource = manager->Load(path, HashResourcePath(path), true);
        EXPECT_NE(resource, nullptr) << path;
        EXPECT_EQ(resource->GetResultState(), Resource::kResultLoaded) << path;
        held.push_back(resource);
        return resource;
    }

    ResourceManager* manager = nullptr;
    std::vector<Resource*> held;
};

TEST_F(PathLanguageTest, ADuplicatePrefixIsRefused)
{
    uint32_t language = 1;
    EXPECT_EQ(manager->RegisterPathLanguageRule({&Answer, &language}, "sound/voice/"), 0);
    EXPECT_EQ(manager->RegisterPathLanguageRule({&Answer, &language}, "sound/voice/"), kResultResourceRuleExists);
}

TEST_F(PathLanguageTest, ARuleReloadsOnlyWhenItsLanguageDiffersFromTheText)
{
    Resource* voice = LoadHeld("sound/voice/a.loc");
    Resource* effect = LoadHeld("sound/se/b.loc");
    LoadHeld("sound/bgm/c.loc");
    uint32_t same = 1;
    ASSERT_EQ(manager->RegisterPathLanguageRule({&Answer, &same}, "sound/voice/"), 0);
    EXPECT_TRUE(g_reloads.empty()) << "the text language already applies";
    EXPECT_EQ(voice->GetLanguage(), 1u);

    uint32_t french = 2;
    ASSERT_EQ(manager->RegisterPathLanguageRule({&Answer, &french}, "sound/se/"), 0);
    EXPECT_EQ(g_reloads, (std::vector<std::string>{"sound/se/b.loc 2"}));
    EXPECT_EQ(effect->GetLanguage(), 2u);
    EXPECT_EQ(effect->GetResultState(), Resource::kResultLoaded);

    // A new resource under the prefix takes the rule's language from the start.
    EXPECT_EQ(LoadHeld("sound/se/d.loc")->GetLanguage(), 2u);
    EXPECT_EQ(LoadHeld("other/e.loc")->GetLanguage(), 1u);
}

TEST_F(PathLanguageTest, AVoiceLanguageChangeReloadsTheVoiceFiles)
{
    VoiceLanguageHooks& hooks = GetVoiceLanguageHooks();
    hooks.offered = {1, 3};
    hooks.current = 1;
    ASSERT_EQ(manager->RegisterVoiceLanguageRules(false), 0);
    Resource* voice = LoadHeld("sound/voice/line.loc");
    LoadHeld("sound/se/hit.loc");
    EXPECT_EQ(voice->GetLanguage(), 1u);

    EXPECT_EQ(SetVoiceLanguage(3), 3);
    EXPECT_EQ(g_reloads, (std::vector<std::string>{"sound/voice/line.loc 3"}));
    g_reloads.clear();
    manager->RetargetAllLanguages();
    EXPECT_TRUE(g_reloads.empty()) << "nothing changed language";
}

}  // namespace

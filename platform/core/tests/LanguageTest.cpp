#include "platform/core/Language.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct Recorder {
    std::vector<int32_t> languages;
    static void Hear(void* context, void*, const LanguageChange& change)
    {
        static_cast<Recorder*>(context)->languages.push_back(change.language);
    }
};

class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("LC_ALL", "de_AT.UTF-8", 1);
        LanguageSettings::Destroy();
        LocaleHolder::Destroy();
    }
    void TearDown() override
    {
        ::unsetenv("LC_ALL");
        LanguageSettings::Destroy();
        LocaleHolder::Destroy();
    }
};

TEST_F(LanguageTest, LocaleIdsChooseTheDefaultLanguage)
{
    const std::pair<uint32_t, int32_t> cases[] = {
        {0x0C0A, 4}, {0x040A, 4}, {0x080A, 5}, {0x500A, 5}, {0x540A, 1}, {0x0816, 12}, {0x0416, 12},
        {0x0411, 0}, {0x1404, 1}, {0x0C04, 7}, {0x4001, 10}, {0x4401, 1}, {0x0409, 1}, {0x0819, 13},
    };
    for (const auto& [id, language] : cases) EXPECT_EQ(LanguageFromLocaleId(id), language) << std::hex << id;
}

TEST_F(LanguageTest, InitializeTakesTheUserLocaleAndFallsBack)
{
    ASSERT_EQ(InitializeLocale(), kResultOk);
    LanguageSettings* settings = LanguageSettings::Get();
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(LocaleHolder::Get(), nullptr);
    EXPECT_EQ(settings->GetLanguage(), 3);  // German from de_AT
    EXPECT_EQ(settings->GetSupported().size(), 14u);

    Recorder recorder;
    LanguageListener listener;
    listener.callback = &Recorder::Hear;
    listener.context = &recorder;
    EXPECT_EQ(settings->AddListener(listener), 0);

    EXPECT_EQ(SetTextLanguage(20), 3);  // unsupported: keeps the current language
    EXPECT_TRUE(recorder.languages.empty());  // and the same language calls no listener
    EXPECT_EQ(SetTextLanguage(8), 8);
    EXPECT_EQ(recorder.languages, std::vector<int32_t>{8});
    // A second initialisation keeps the object and its language.
    ASSERT_EQ(InitializeLocale(), kResultOk);
    EXPECT_EQ(LanguageSettings::Get(), settings);
    EXPECT_EQ(settings->GetLanguage(), 8);
}

TEST_F(LanguageTest, VoiceLanguageFallsBackToTheFirstOfferedAndRetargets)
{
    static std::vector<std::string> retargeted;
    retargeted.clear();
    VoiceLanguageHooks& hooks = GetVoiceLanguageHooks();
    hooks.offered = {1, 0};
    hooks.current = 1;
    hooks.demoBuild = false;
    hooks.dataFolderExists = [] { return true; };
    hooks.retarget = [](const char* prefix, uint64_t length) { retargeted.emplace_back(prefix, length); };

    EXPECT_EQ(SetVoiceLanguage(3), 1);  // not offered: the first offered, already current
    EXPECT_TRUE(retargeted.empty());
    EXPECT_EQ(SetVoiceLanguage(0), 0);
    EXPECT_EQ(retargeted, (std::vector<std::string>{"0024.", "2003.", "3003.", "sound/voice/"}));

    retargeted.clear();
    hooks.demoBuild = true;
    hooks.dataFolderExists = [] { return false; };
    EXPECT_EQ(SetVoiceLanguage(1), 1);
    EXPECT_EQ(retargeted, (std::vector<std::string>{"sound/voice/"}));
    hooks = VoiceLanguageHooks{};
}

}  // namespace

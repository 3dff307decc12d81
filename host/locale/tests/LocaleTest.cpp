#include "host/locale/Locale.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(LocaleTest, NamesMapToLocaleIds)
{
    struct Case {
        const char* name;
        uint32_t id;
    };
    const Case cases[] = {
        {"ja_JP.UTF-8", 0x0411}, {"es_ES.UTF-8", 0x0C0A}, {"es_MX", 0x080A},
        {"pt_PT.utf8", 0x0816},  {"pt_BR", 0x0416},       {"de_AT@euro", 0x0C07},
        {"zh-TW", 0x0404},       {"zh_MO", 0x1404},       {"es_US", 0x540A},
        {"fr", 0x040C},          {"fr_SN", 0x040C},       {"C", 0x0409},
        {"POSIX", 0x0409},       {"xx_YY", 0x0409},       {"", 0x0409},
    };
    for (const Case& c : cases) EXPECT_EQ(LocaleIdFromName(c.name), c.id) << c.name;
}

TEST(LocaleTest, EnvironmentOrder)
{
    ::setenv("LC_ALL", "", 1);
    ::setenv("LC_MESSAGES", "ko_KR.UTF-8", 1);
    ::setenv("LANG", "ru_RU.UTF-8", 1);
    EXPECT_EQ(GetUserLocaleId(), 0x0412u);
    ::unsetenv("LC_MESSAGES");
    EXPECT_EQ(GetUserLocaleId(), 0x0419u);
    ::setenv("LC_ALL", "it_CH", 1);
    EXPECT_EQ(GetUserLocaleId(), 0x0810u);
}

}  // namespace
}  // namespace host

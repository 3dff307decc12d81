#include "host/file/UserFolders.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace host {
namespace {

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name)) m_old = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_old) ::setenv(m_name, m_old->c_str(), 1);
        else ::unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(UserFoldersTest, XdgVariablesWinAndKeepTheirCase)
{
    ScopedEnv docs("XDG_DOCUMENTS_DIR", "/Data/My Docs/");
    ScopedEnv config("XDG_CONFIG_HOME", "/Home/User/.Config");
    ScopedEnv data("XDG_DATA_HOME", "/Home/User/Share");
    EXPECT_EQ(GetUserFolder(UserFolder::Documents), "/Data/My Docs");
    EXPECT_EQ(GetUserFolder(UserFolder::RoamingAppData), "/Home/User/.Config");
    EXPECT_EQ(GetUserFolder(UserFolder::LocalAppData), "/Home/User/Share");
}

TEST(UserFoldersTest, DefaultsUnderHomeAndRelativeValuesIgnored)
{
    ScopedEnv home("HOME", "/Home/Tester");
    ScopedEnv docs("XDG_DOCUMENTS_DIR", nullptr);
    ScopedEnv config("XDG_CONFIG_HOME", "relative/config");
    ScopedEnv data("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(GetUserFolder(UserFolder::Documents), "/Home/Tester/Documents");
    EXPECT_EQ(GetUserFolder(UserFolder::RoamingAppData), "/Home/Tester/.config");
    EXPECT_EQ(GetUserFolder(UserFolder::LocalAppData), "/Home/Tester/.local/share");
}

}  // namespace
}  // namespace host

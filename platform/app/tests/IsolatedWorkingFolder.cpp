// Runs the platform tests in an empty working folder of their own. Start-up looks for a "data"
// folder beside the working folder and mounts what it finds there, so a run started from a
// folder that happens to hold one (the repository root, say) would otherwise test other content.
#include "host/process/Process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class IsolatedWorkingFolder final : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(host::GetWorkingFolder(m_before, sizeof(m_before)));
        std::string pattern = (std::filesystem::temp_directory_path() / "torvale_app_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        ASSERT_TRUE(host::SetWorkingFolder(m_folder.c_str()));
    }

    void TearDown() override
    {
        if (m_before[0] != '\0')
            host::SetWorkingFolder(m_before);
        if (!m_folder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_folder, ignored);
        }
    }

private:
    char m_before[4096] = {};
    std::string m_folder;
};

[[maybe_unused]] ::testing::Environment* const g_isolatedWorkingFolder =
    ::testing::AddGlobalTestEnvironment(new IsolatedWorkingFolder);

}  // namespace

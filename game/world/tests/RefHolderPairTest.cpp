#include "game/world/RefHolderPair.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

std::vector<std::string> g_released;

class NamedObject final : public RefCountedObject {
public:
    explicit NamedObject(const char* name) : m_name(name) {}

protected:
    void OnFinalRelease() override { g_released.push_back(m_name); }

private:
    std::string m_name;
};

TEST(RefHolderPairTest, ReleasesTheSecondReferenceFirst)
{
    g_released.clear();
    {
        RefHolderPair pair(new NamedObject("first"), new NamedObject("second"));
        EXPECT_NE(pair.First(), nullptr);
    }
    EXPECT_EQ(g_released, (std::vector<std::string>{"second", "first"}));

    g_released.clear();
    { RefHolderPair onlyFirst(new NamedObject("first"), nullptr); }
    { RefHolderPair empty; }
    EXPECT_EQ(g_released, (std::vector<std::string>{"first"}));
}

TEST(RefHolderPairTest, SharedObjectsOutliveThePair)
{
    g_released.clear();
    auto* shared = new NamedObject("shared");
    shared->AddRef();
    { RefHolderPair pair(shared, nullptr); }
    EXPECT_TRUE(g_released.empty());
    EXPECT_EQ(shared->ReferenceCount(), 1);
    shared->Release();
    EXPECT_EQ(g_released, (std::vector<std::string>{"shared"}));
}

}  // namespace

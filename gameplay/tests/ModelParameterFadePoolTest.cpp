#include <gtest/gtest.h>

#include <string>

#include "gameplay/ModelParameterFadePool.h"
#include "platform/core/RefCountedObject.h"

namespace {

TEST(ModelParameterFadePoolTest, FadesEndAfterTheirDelayAndDurationAndLetGoOfTheirObject)
{
    ModelParameterFadePool pool;
    auto* held = new RefCountedObject;
    ASSERT_NE(pool.Start("glow", 1, held, 0.5f, 1.0f), nullptr);
    ASSERT_NE(pool.Start("tint", 2, nullptr, 0.0f, 0.0f), nullptr);
    EXPECT_EQ(held->ReferenceCount(), 2);
    EXPECT_EQ(pool.GetActiveCount(), 2u);

    // A fade of no length ends at its first update; the other runs on.
    pool.Update(0.75f);
    ASSERT_EQ(pool.GetActiveCount(), 1u);
    EXPECT_EQ(pool.GetActive(0)->name, "glow");
    EXPECT_FLOAT_EQ(pool.GetActive(0)->elapsed, 0.75f);
    pool.Update(0.74f);
    EXPECT_EQ(pool.GetActiveCount(), 1u) << "1.49 of 1.5";
    pool.Update(0.01f);
    EXPECT_EQ(pool.GetActiveCount(), 0u);
    EXPECT_EQ(held->ReferenceCount(), 1);
    held->Release();
}

TEST(ModelParameterFadePoolTest, FadesOfANameAndOfTheMaskedKindsEndTogether)
{
    ModelParameterFadePool pool;
    auto* held = new RefCountedObject;
    pool.Start("arm", 3, held, 0.0f, 5.0f);
    pool.Start("arm", 8, nullptr, 0.0f, 5.0f);
    pool.Start("leg", 3, nullptr, 0.0f, 5.0f);
    pool.Start("arm", 10, nullptr, 0.0f, 5.0f);
    pool.Start("arm", 40, nullptr, 0.0f, 5.0f);
    EXPECT_EQ(pool.EndMatching("arm", (1u << 3) | (1u << 10)), 2u);
    ASSERT_EQ(pool.GetActiveCount(), 3u);
    EXPECT_EQ(pool.GetActive(0)->kind, 8u) << "the others keep their order";
    EXPECT_EQ(pool.GetActive(1)->name, "leg");
    EXPECT_EQ(pool.GetActive(2)->kind, 40u) << "a kind past the mask's bits never matches";
    EXPECT_EQ(held->ReferenceCount(), 1) << "an ended fade lets go of its object";
    EXPECT_EQ(pool.EndMatching(nullptr, ~0u), 0u) << "no fade is unnamed";
    held->Release();
}

TEST(ModelParameterFadePoolTest, SixteenRunAtMostAndEveryNodeComesBack)
{
    ModelParameterFadePool pool;
    auto* held = new RefCountedObject;
    for (uint32_t i = 0; i < ModelParameterFadePool::kNodeCount; ++i) {
        ASSERT_NE(pool.Start(std::to_string(i).c_str(), i, held, 1.0f, 1.0f), nullptr) << i;
    }
    EXPECT_EQ(pool.Start("seventeenth", 0, held, 1.0f, 1.0f), nullptr);
    EXPECT_EQ(held->ReferenceCount(), 17) << "the refused start takes no reference";
    EXPECT_EQ(pool.GetActive(15)->name, "15") << "kept in start order";
    EXPECT_EQ(pool.GetActive(16), nullptr);

    pool.ReleaseAll();
    EXPECT_EQ(pool.GetActiveCount(), 0u);
    EXPECT_EQ(held->ReferenceCount(), 1);
    for (uint32_t i = 0; i < ModelParameterFadePool::kNodeCount; ++i) {
        EXPECT_NE(pool.Start("again", 0, nullptr, 1.0f, 1.0f), nullptr) << i;
    }
    held->Release();
}

TEST(ModelParameterFadePoolTest, TheLastFadesReleaseTheirObjectsWhenThePoolGoes)
{
    auto* held = new RefCountedObject;
    {
        ModelParameterFadePool pool;
        pool.Start("glow", 0, held, 5.0f, 5.0f);
        EXPECT_EQ(held->ReferenceCount(), 2);
    }
    EXPECT_EQ(held->ReferenceCount(), 1);
    held->Release();
}

}  // namespace

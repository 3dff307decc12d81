#include "gpu/GpuDevice.h"
#include "gpu/GpuDisplayModes.h"
#include "host/gpu/DisplayConfiguration.h"

#include <gtest/gtest.h>

namespace {

TEST(GpuDisplayModesTest, DesktopRefreshRates)
{
    struct Case {
        uint32_t hertz;
        RefreshRate expected;
    };
    for (const Case& c : {Case{0, {2997, 100}}, Case{1, {2997, 100}}, Case{29, {2997, 100}}, Case{59, {5994, 100}},
                          Case{119, {11988, 100}}, Case{60, {60, 1}}, Case{75, {75, 1}}, Case{144, {144, 1}}})
        EXPECT_EQ(DesktopRefreshRateFromHertz(c.hertz), c.expected) << c.hertz;

    host::gpu::SetDesktopVerticalRefresh(59);
    EXPECT_EQ(GetDesktopRefreshRate(), (RefreshRate{5994, 100}));
    host::gpu::SetDesktopVerticalRefresh(host::gpu::kUseDesktop);
}

TEST(GpuDisplayModesTest, FrameRateChoices)
{
    struct Case {
        RefreshRate rate;
        std::vector<RefreshRate> expected;
    };
    const Case cases[] = {
        {{60, 1}, {{60, 1}, {60, 2}}},
        {{144, 1}, {{144, 1}, {144, 2}, {144, 3}, {144, 4}}},
        {{5994, 100}, {{5994, 100}, {5994, 200}}},
        {{29, 1}, {}},
        // Denominator 0 reads as 1 (it used to loop for ever above 29).
        {{60, 0}, {{60, 1}, {60, 2}}},
        {{30, 0}, {{30, 1}}},
    };
    std::vector<RefreshRate> choices;
    for (const Case& c : cases) {
        GetFrameRateChoices(choices, c.rate);
        EXPECT_EQ(choices, c.expected) << c.rate.numerator << "/" << c.rate.denominator;
    }
    DisplayModeInfo mode;
    mode.refreshNumerator = 144;
    mode.refreshDenominator = 1;
    EXPECT_TRUE(GpuDevice::GetFrameRateChoices(choices, &mode));
    EXPECT_EQ(choices.size(), 4u);
    host::gpu::SetDesktopVerticalRefresh(60);
    EXPECT_TRUE(GpuDevice::GetFrameRateChoices(choices, nullptr));
    EXPECT_EQ(choices, (std::vector<RefreshRate>{{60, 1}, {60, 2}}));
    host::gpu::SetDesktopVerticalRefresh(host::gpu::kUseDesktop);
}

}  // namespace

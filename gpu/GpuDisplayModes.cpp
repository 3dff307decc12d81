#include "gpu/GpuDisplayModes.h"

#include "host/gpu/DisplayConfiguration.h"

#include <algorithm>

RefreshRate DesktopRefreshRateFromHertz(uint32_t hertz)
{
    const uint32_t r = std::max<uint32_t>(hertz, 29);
    if (r % 30 == 29)
        return {(r / 30 + 1) * 2997, 100};
    return {r, 1};
}

RefreshRate GetDesktopRefreshRate()
{
    return DesktopRefreshRateFromHertz(host::gpu::GetDesktopVerticalRefresh());
}

void GetFrameRateChoices(std::vector<RefreshRate>& choices, RefreshRate rate)
{
    choices.clear();
    // A denominator of 0 would make every step c = 0 and the loop endless for rates above 29:
    // it is read as 1.
    const uint64_t numerator = rate.numerator;
    const uint64_t denominator = rate.denominator != 0 ? rate.denominator : 1;
    for (uint64_t k = 1;; ++k) {
        const uint64_t c = denominator * k;
        if ((c / 2 + numerator) / std::max<uint64_t>(c, 1) <= 29 || c > UINT32_MAX)
            break;
        choices.push_back({rate.numerator, static_cast<uint32_t>(c)});
    }
}

#pragma once
// HudNotices: what gameplay code shows on the HUD around a fight and a guide: notices by id (with
// an optional value, or a counter and a total), the objective display's value list (UI system 18,
// while it is active), the total of UI system 21, the companion call marker and the field hold
// gauge. So far the HUD keeps what it was asked to show; drawing is the HUD's own. One instance,
// reached through g_hudNotices while the UI exists (null: nothing is shown). Main thread only.
#include <cstdint>
#include <vector>

struct HudNotice {
    int32_t noticeId = 0;
    int32_t kind = 0;  // 0 plain, 1 with a value, 2 counter
    int32_t value = 0;
    int32_t total = 0;
};

class HudNotices {
public:
    static constexpr int32_t kPlain = 0;
    static constexpr int32_t kWithValue = 1;
    static constexpr int32_t kCounter = 2;

    // UiNoticeSystem::ShowNotice.
    void ShowNotice(int32_t noticeId) { shown.push_back({noticeId, kPlain, 0, 0}); }
    void ShowNoticeWithValue(int32_t noticeId, int32_t value) { shown.push_back({noticeId, kWithValue, value, 0}); }
    void ShowCounterNotice(int32_t noticeId, int32_t counter, int32_t total)
    {
        shown.push_back({noticeId, kCounter, counter, total});
    }
    // The objective display takes values only while it is active.
    void PushObjectiveValue(int32_t value)
    {
        if (objectiveDisplayActive) {
            objectiveValues.push_back(value);
        }
    }
    // UI system 21: its total is written and the system refreshed.
    void SetCounterTotal(int32_t total)
    {
        counterTotal = total;
        ++counterRefreshes;
    }
    // The companion call marker (shown for one companion at a time) and the field hold gauge.
    void ShowCompanionMarker(uint32_t entityId) { markerEntity = entityId; }
    void HideCompanionMarker() { markerEntity = 0; }
    void SetHoldGauge(bool visible, float progress)
    {
        holdGaugeVisible = visible;
        holdGaugeProgress = progress;
    }

    std::vector<HudNotice> shown;
    bool objectiveDisplayActive = false;
    std::vector<int32_t> objectiveValues;
    int32_t counterTotal = 0;
    uint32_t counterRefreshes = 0;
    uint32_t markerEntity = 0;
    bool holdGaugeVisible = false;
    float holdGaugeProgress = 0.0f;
};

extern HudNotices* g_hudNotices;

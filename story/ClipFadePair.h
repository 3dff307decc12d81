#pragma once
// ClipFadePair: the weight envelope of a clip that blends something over its length: a fade-in
// from the clip's start and a fade-out that begins its duration before the clip's end. The
// weight is the product of the active channels' values (1 with neither). A plain value owned
// by its clip.
#include <cstdint>

#include "story/FadeChannel.h"

struct ClipFadePair {
    FadeChannel fadeIn;
    FadeChannel fadeOut;
    float fadeOutDuration = 0.0f;
    float fadeOutStart = 0.0f;
    int32_t fadeOutCurve = 0;
    float weight = 1.0f;

    void Begin(float fadeInDuration, float fadeOutDuration, float clipLength, float startTime, int32_t fadeInCurve,
               int32_t fadeOutCurve);
    void Advance(float seconds, float clipTime);
    // As Advance, with each active channel placed at the clip time directly.
    void Seek(float clipTime);

private:
    void StartFadeOutWhenDue(float clipTime);
};

#include "story/ClipFadePair.h"

void ClipFadePair::Begin(float fadeInDuration, float outDuration, float clipLength, float startTime,
                         int32_t fadeInCurve, int32_t outCurve)
{
    fadeOutCurve = outCurve;
    fadeOutDuration = outDuration;
    fadeOutStart = clipLength - outDuration > 0.0f ? clipLength - outDuration : 0.0f;
    if (fadeInDuration > 0.0f)
        fadeIn.Start(fadeInDuration, fadeInCurve, startTime, 0.0f, false, true);
    Advance(0.0f, startTime);
}

void ClipFadePair::StartFadeOutWhenDue(float clipTime)
{
    if (fadeOut.active == 0 && fadeOutDuration > 0.0f && clipTime >= fadeOutStart)
        fadeOut.Start(fadeOutDuration, fadeOutCurve, clipTime - fadeOutStart, 0.0f, true, true);
}

void ClipFadePair::Advance(float seconds, float clipTime)
{
    weight = 1.0f;
    StartFadeOutWhenDue(clipTime);
    for (FadeChannel* channel : {&fadeIn, &fadeOut}) {
        if (channel->active == 0)
            continue;
        channel->Advance(seconds);
        channel->skipOnce = 0;
        weight *= channel->Value();
    }
}

void ClipFadePair::Seek(float clipTime)
{
    weight = 1.0f;
    StartFadeOutWhenDue(clipTime);
    const float placed[2] = {clipTime, clipTime - fadeOutStart > 0.0f ? clipTime - fadeOutStart : 0.0f};
    FadeChannel* channels[2] = {&fadeIn, &fadeOut};
    for (int i = 0; i < 2; ++i) {
        FadeChannel& channel = *channels[i];
        if (channel.active == 0)
            continue;
        channel.eased.elapsed = placed[i];
        if (channel.eased.duration <= 0.0f || channel.eased.elapsed >= channel.eased.duration) {
            channel.eased.elapsed = channel.eased.duration;
            channel.active = 0;
        }
        channel.skipOnce = 0;
        weight *= channel.Value();
    }
}

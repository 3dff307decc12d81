#pragma once
// Streaming interest points: a point of the world that keeps the streaming system loading around
// it, and the callbacks through which the streaming system reports its progress there. Until the
// streaming service runs they are held as records only: a point is created and released, and
// the streaming side finds a point's callbacks by its handle. Handles are index + generation, so
// a released handle finds nothing. Main thread only.
#include <cstdint>

#include "platform/scene/WorldPosition.h"

// What the streaming system tells the holder of an interest point.
class StreamingInterestCallbacks {
public:
    virtual ~StreamingInterestCallbacks() = default;
    // The surroundings reached a streaming level (1: requested, 2: loading).
    virtual void OnStreamingLevel(int32_t level) = 0;
    // The surroundings are loaded.
    virtual void OnStreamingComplete() = 0;
    // Whether the streaming system may let the point's surroundings go now.
    virtual bool MayReleaseStreaming() { return true; }
    // A question the streaming system asks the holder with a value.
    virtual bool AnswerStreamingQuery(int32_t value) { (void)value; return true; }
};

// A new point at the position reporting to `callbacks` (not owned); 0 when either is missing or
// no point is free.
uint64_t CreateStreamingInterestPoint(const WorldPosition& position, StreamingInterestCallbacks* callbacks);
// Releases the point; unknown or released handles are ignored.
void ReleaseStreamingInterestPoint(uint64_t handle);
// The callbacks of a live point, or null.
StreamingInterestCallbacks* FindStreamingInterestCallbacks(uint64_t handle);
// The position of a live point; false when the handle is not live.
bool GetStreamingInterestPosition(uint64_t handle, WorldPosition* out);
// How many points are live.
uint32_t CountStreamingInterestPoints();

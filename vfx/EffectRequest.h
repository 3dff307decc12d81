#pragma once
// EffectRequest: what an effect is started from when its caller has gathered it beforehand: the
// effect resource and an optional second resource (one reference each, released with the
// request), an optional model instance, follow data, a value, the effect flag and an extra byte.
// Lives on its caller's stack; main thread.
#include <cstdint>

class Resource;

class EffectRequest {
public:
    EffectRequest() = default;
    ~EffectRequest();
    EffectRequest(const EffectRequest&) = delete;
    EffectRequest& operator=(const EffectRequest&) = delete;

    // Loads the resource of `path` into the request (nothing for an empty or absent path); false
    // when it cannot be had.
    bool LoadResource(const char* path);
    // The resources (a reference is taken; the one held before is released).
    void SetResource(Resource* resource);
    void SetSecondResource(Resource* resource);
    // Loads the second resource of `path` (nothing for an empty or absent path).
    bool LoadSecondResource(const char* path);
    Resource* GetResource() const { return m_resource; }
    Resource* GetSecondResource() const { return m_second; }

    void* modelInstance = nullptr;
    uint32_t followData = 0;
    float value = -1.0f;
    uint8_t flag = 0;
    uint8_t extra = 0;

private:
    Resource* m_resource = nullptr;
    Resource* m_second = nullptr;
};

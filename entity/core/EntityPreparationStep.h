#pragma once
// EntityPreparationStep: work a requester wants done before its entity is built (a render model
// or a model set made in the background). Supplied and owned by the requester; it must outlive
// the request. The entity manager only sets the started and failed bytes, clearing both when
// the request is queued or built at once. Main thread.
#include <cstdint>

struct EntityCreateInfo;

class EntityPreparationStep {
public:
    // Answers of a first step's Start.
    static constexpr int32_t kFailed = 0;
    static constexpr int32_t kStarted = 1;
    static constexpr int32_t kTryAgain = 2;

    virtual ~EntityPreparationStep() = default;
    // First step: kFailed, kStarted or kTryAgain (visited again at once). Second step: kStarted
    // or kFailed. `requestList` is the background request list the step works through: the
    // RenderModelRequestList for a first step, the ModelSetBuildList for a second.
    virtual int32_t Start(void* requestList, const EntityCreateInfo& request) = 0;
    virtual bool IsPending(void* requestList, const EntityCreateInfo& request) = 0;

    uint8_t started = 0;
    uint8_t failed = 0;
};

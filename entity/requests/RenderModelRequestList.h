#pragma once
// RenderModelRequestList: builds render model objects from loaded model resources on the game
// job pool, so that many characters and placed objects appearing at once do not stall the main
// thread. A caller adds a request under (creation serial, model index), asks IsPending and takes
// the finished object out. A member of the EntityManager, reached through g_renderModelRequestList
// while the manager lives. Threads: as BackgroundRequestList.
#include <cstdint>
#include <memory>

#include "entity/requests/BackgroundRequestList.h"
#include "platform/core/RefCountedObject.h"

// A built render model object (the graphics layer's).
class RenderModel {
public:
    virtual ~RenderModel() = default;
};

// What a render model is built from: the loaded model resource. The two build options are the
// graphics layer's; the list passes option B inverted.
class RenderModelSource : public RefCountedObject {
public:
    // Null when the build failed. Runs on a game worker.
    virtual std::unique_ptr<RenderModel> BuildRenderModel(uint8_t optionA, bool optionB) = 0;
};

class RenderModelRequestList : public BackgroundRequestList {
public:
    static constexpr uint32_t kWorkerHint = 1;

    RenderModelRequestList() : BackgroundRequestList(kWorkerHint, true) {}

    // False for a null source or when the job could not be started.
    bool Add(BackgroundRequestKey key, RenderModelSource* source, uint8_t optionA, uint8_t optionB);
    // The built model (ownership passes to the caller); null when the key is unknown, while the
    // job still runs, and when the build failed.
    std::unique_ptr<RenderModel> Take(BackgroundRequestKey key);
};

extern RenderModelRequestList* g_renderModelRequestList;

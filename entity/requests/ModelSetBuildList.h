#pragma once
// ModelSetBuildList: prepares the node block of a model set on the game job pool, a few top-level
// nodes per pass within the frame budget, so that a ModelSetComponent can later take the result
// (or build it itself when the job has not finished). Requests come from the placed-object spawn
// code under (creation serial, sub-index). A member of the EntityManager, reached through
// g_modelSetBuildList while the manager lives. Threads: as BackgroundRequestList.
#include <cstdint>
#include <memory>

#include "entity/requests/BackgroundRequestList.h"
#include "platform/core/RefCountedObject.h"

// The prepared block of one model set; its contents are the character model subsystem's.
class ModelSetBuildResult {
public:
    virtual ~ModelSetBuildResult() = default;
};

// What a model set is built from: the loaded model-set resource, walked one top-level node (with
// its children) at a time.
class ModelSetSource : public RefCountedObject {
public:
    virtual std::unique_ptr<ModelSetBuildResult> BeginBuild(uint8_t const options[6]) = 0;
    virtual uint32_t GetTopLevelNodeCount() const = 0;
    // Walks top-level node `node` and its children into the result. Runs on a game worker.
    virtual void BuildNode(uint32_t node, ModelSetBuildResult& result) = 0;
    // After the last node (effect bindings and the like).
    virtual void FinishBuild(ModelSetBuildResult&) {}
};

struct ModelSetBuildDescription {
    ModelSetSource* source = nullptr;
    uint32_t modelSetId = 0;
    uint32_t serial = 0;   // the key of the render-model requests the nodes take
    uint8_t options[6] = {};
    uint16_t extra = 0;
};

class ModelSetBuildList : public BackgroundRequestList {
public:
    static constexpr uint32_t kWorkerHint = 2;

    ModelSetBuildList() : BackgroundRequestList(kWorkerHint, false) {}

    // False for a null source or when the job could not be started.
    bool Add(BackgroundRequestKey key, const ModelSetBuildDescription& description);
    // The prepared result of (serial, 0) moved out; null when there is none or while the job
    // runs (the component then builds the model set itself).
    std::unique_ptr<ModelSetBuildResult> Take(uint32_t serial);
};

extern ModelSetBuildList* g_modelSetBuildList;

#include "entity/requests/ModelSetBuildList.h"

#include <mutex>

ModelSetBuildList* g_modelSetBuildList = nullptr;

namespace {

class ModelSetBuildRequest final : public BackgroundRequest {
public:
    explicit ModelSetBuildRequest(const ModelSetBuildDescription& description) : description(description)
    {
        description.source->AddRef();
    }
    ~ModelSetBuildRequest() override
    {
        result.reset();
        description.source->Release();
    }

    bool Build(BackgroundRequestList& list) override
    {
        ModelSetSource& source = *description.source;
        if (nextNode == 0 && result == nullptr) {
            result = source.BeginBuild(description.options);
            if (result == nullptr) {
                return true;
            }
        }
        const uint32_t count = source.GetTopLevelNodeCount();
        while (nextNode < count) {
            source.BuildNode(nextNode++, *result);
            if (nextNode < count && list.IsBudgetLimited() && !list.MayContinue()) {
                return false; // the open phase resubmits it; the walk goes on at nextNode
            }
        }
        source.FinishBuild(*result);
        return true;
    }

    ModelSetBuildDescription description;
    uint32_t nextNode = 0;
    std::unique_ptr<ModelSetBuildResult> result;
};

} // namespace

bool ModelSetBuildList::Add(BackgroundRequestKey key, const ModelSetBuildDescription& description)
{
    if (description.source == nullptr) {
        return false;
    }
    auto* request = new ModelSetBuildRequest(description);
    request->key = key;
    return AddRequest(request);
}

std::unique_ptr<ModelSetBuildResult> ModelSetBuildList::Take(uint32_t serial)
{
    std::unique_lock lock(Lock());
    auto* request = static_cast<ModelSetBuildRequest*>(TakeLocked(BackgroundRequestKey{serial, 0}));
    return request != nullptr ? std::move(request->result) : nullptr;
}

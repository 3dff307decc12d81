#include "entity/requests/RenderModelRequestList.h"

#include <mutex>

RenderModelRequestList* g_renderModelRequestList = nullptr;

namespace {

class RenderModelRequest final : public BackgroundRequest {
public:
    RenderModelRequest(RenderModelSource* source, uint8_t optionA, uint8_t optionB)
        : source(source), optionA(optionA), optionB(optionB)
    {
        source->AddRef();
    }
    ~RenderModelRequest() override
    {
        model.reset();
        source->Release();
    }

    bool Build(BackgroundRequestList&) override
    {
        model = source->BuildRenderModel(optionA, optionB == 0);
        return true;
    }

    RenderModelSource* source;
    uint8_t optionA;
    uint8_t optionB;
    std::unique_ptr<RenderModel> model;
};

} // namespace

bool RenderModelRequestList::Add(BackgroundRequestKey key, RenderModelSource* source, uint8_t optionA, uint8_t optionB)
{
    if (source == nullptr) {
        return false;
    }
    auto* request = new RenderModelRequest(source, optionA, optionB);
    request->key = key;
    return AddRequest(request);
}

std::unique_ptr<RenderModel> RenderModelRequestList::Take(BackgroundRequestKey key)
{
    std::unique_lock lock(Lock());
    auto* request = static_cast<RenderModelRequest*>(TakeLocked(key));
    return request != nullptr ? std::move(request->model) : nullptr;
}

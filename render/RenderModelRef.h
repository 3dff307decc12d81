#pragma once
// RenderModelRef: one counted reference to a render model object, given up by Reset or when the
// holder goes; the last release gives the model back to its pool (which shuts it down and
// releases its instance and render object). Main thread.
#include "render/RenderModelComponent.h"

class RenderModelRef {
public:
    RenderModelRef() = default;
    // Takes over a reference the caller holds.
    explicit RenderModelRef(RenderModelComponent* model) : m_model(model) {}
    ~RenderModelRef() { Reset(); }
    RenderModelRef(const RenderModelRef&) = delete;
    RenderModelRef& operator=(const RenderModelRef&) = delete;

    void Reset()
    {
        if (m_model != nullptr) {
            m_model->Release();
            m_model = nullptr;
        }
    }
    RenderModelComponent* Get() const { return m_model; }

private:
    RenderModelComponent* m_model = nullptr;
};

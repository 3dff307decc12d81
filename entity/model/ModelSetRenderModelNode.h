#pragma once
// ModelSetRenderModelNode: the node objects that show a render model of the entity's attached
// render models: kind 2001 (an attached render model: switching it off also sets the model's
// hide reason 2) and kind 1033 (an effect holder: an effect instance with the render model
// that shows it). Hold one reference on each. Used on the entity's update thread.
#include "entity/model/ModelSetNode.h"

class EffectInstance;
class RenderModelComponent;

class ModelSetRenderModelNode : public ModelSetNode {
public:
    // The hide reason that an attached render model's node sets while it is off.
    static constexpr uint32_t kNodeHideReason = 2;

    ModelSetRenderModelNode(const uint8_t* record, uint32_t entityId, RenderModelComponent* model,
                            EffectInstance* effect = nullptr);
    ~ModelSetRenderModelNode() override;

    // The model's visible bit (pushed to its render object); for kind 2001 also hide reason 2.
    void SetActive(bool active) override;

    RenderModelComponent* GetModel() const { return m_model; }
    EffectInstance* GetEffect() const { return m_effect; }

private:
    RenderModelComponent* m_model;
    EffectInstance* m_effect;
};

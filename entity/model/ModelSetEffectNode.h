#pragma once
// ModelSetEffectNode: the node object of kind 1019: one effect instance of the record's effect
// resource, started through the entity's effect component on the node's attach point and held
// (one reference) until the node starts another or is destroyed. The model-set build calls
// StartEffect once the node hangs from its parent, and again later while the resource is still
// loading. Used on the entity's update thread.
#include <cstdint>

#include "entity/model/ModelSetNode.h"

class EffectInstance;
class ModelSetModelNode;

class ModelSetEffectNode : public ModelSetNode {
public:
    // Instance flags the node sets: the one every node effect carries, and the one that the
    // effect block's byte +4 asks for.
    static constexpr uint64_t kNodeEffectFlag = 1ull << 3;
    static constexpr uint64_t kBlockByteFlag = 0x800000000ull;

    ModelSetEffectNode(const uint8_t* record, uint32_t entityId);
    // Stops the instance, takes it out of the effect component and drops its reference.
    ~ModelSetEffectNode() override;

    // Starts the record's effect in place of the current one, bound to the model node's instance
    // when one is given. Answers the resource's load state when it is not loaded (nothing is
    // done then), 1 otherwise, and 0 when the entity has no effect component or the record no
    // resource.
    int32_t StartEffect(ModelSetModelNode* modelNode);
    // start: an instance that is neither waiting to start nor playing gets the seed and starts
    // with the flag. !start: StartEffect again with the node's parent.
    void RestartEffect(bool start, uint32_t seed, uint32_t startFlag);

    EffectInstance* GetInstance() const { return m_instance; }

private:
    void DropInstance();

    EffectInstance* m_instance = nullptr;
};

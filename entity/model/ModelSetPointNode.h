#pragma once
// ModelSetPointNode: the node object of kind 2003: a point of the model set that the placed-object
// side can ask for its sub-kind, place, layout id and value (its PlacedPoint interface). Points
// of sub-kind 6 are listed by the placed-object registry from the build until the node goes.
// Used on the entity's update thread.
#include "entity/model/ModelSetNode.h"
#include "world/PlacedPoint.h"

class ModelSetPointNode : public ModelSetNode, public PlacedPoint {
public:
    // The sub-kind whose points are listed and answer their value.
    static constexpr int32_t kListedSubKind = 6;

    ModelSetPointNode(const uint8_t* record, uint32_t entityId);
    // Takes the point off the registry's list.
    ~ModelSetPointNode() override;

    int32_t GetSubKind() const override;
    bool GetWorldPosition(WorldPosition* out) override;
    void GetWorldTranslation(float out[3]) override;
    uint32_t GetPartValue() const override;
    uint32_t GetLayoutId() const override;
    int32_t GetNodeId() const override { return GetId(); }
    int32_t GetValue() const override;

private:
    uint32_t FindLayoutId() const;
};

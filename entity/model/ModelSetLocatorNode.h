#pragma once
// ModelSetLocatorNode: the node object of kind 3012: a locator value (a row id of data table
// 213, from the record) with two arguments from the build. While the node is on, the entity's
// locator component runs the row's entry; switching it off stops the entry. Used on the
// entity's update thread.
#include "entity/model/ModelSetNode.h"

class ModelSetLocatorNode : public ModelSetNode {
public:
    // After this value's entry starts or stops, the entity's fade component clears flag 0x20.
    static constexpr int32_t kCentreLocatorValue = 1011;

    ModelSetLocatorNode(const uint8_t* record, uint32_t entityId, int32_t first, int32_t second);

    // Starts (reusing the row's entry) or stops the entry on the entity's locator component;
    // nothing without the entity or the component.
    void SetActive(bool active) override;

    int32_t GetLocatorValue() const { return m_value; }

private:
    int32_t m_value;
    int32_t m_arguments[2];
};

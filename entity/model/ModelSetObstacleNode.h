#pragma once
// ModelSetObstacleNode: the node object of kind 2007: one navigation obstacle of the entity
// that follows the node. Switching the node off clears the obstacle's enable bit 7 (an obstacle
// acts only while all its enable bits are set) and remembers it; switching it on asks for a
// refresh, and the next Update moves the obstacle to the node's world transform, sets the
// remembered bit again and marks the obstacle's placement changed. Used on the entity's update
// thread.
#include "entity/model/ModelSetNode.h"

class NavigationObstacle;

class ModelSetObstacleNode : public ModelSetNode {
public:
    static constexpr uint32_t kNodeEnableBit = 7;

    ModelSetObstacleNode(const uint8_t* record, uint32_t entityId, NavigationObstacle* obstacle);

    void Update() override;
    void SetActive(bool active) override;

    NavigationObstacle* GetObstacle() const { return m_obstacle; }

private:
    NavigationObstacle* m_obstacle;
    uint32_t m_restoreBit = kNodeEnableBit;
};

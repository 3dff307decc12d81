#pragma once
// ModelSetShapeNode: the node object of kind 2004: a shape block with a sub-kind that decides
// what the node makes of it:
// - 118 (box): a box collision object of the entity's attached objects, as wide and deep as
//   the shape, half a unit high, standing on top of it (raised by half the shape's height plus
//   0.5), with the shape's three sizes and the owner's yaw remembered;
// - 177 (distance body): the owner's collision body, collidable only while the controlled
//   character is near (the motion clock system switches it); unregistered at destruction;
// - 197 (vegetation volume): a vegetation volume of the entity's sub-kind on a scene node of
//   its own under the node, bounded by the shape at scale 1, in the renderer's lists while the
//   node exists.
// Other sub-kinds make nothing. Used on the entity's update thread.
#include "entity/model/ModelSetNode.h"
#include "platform/core/Vector3.h"

class AttachedCollisionObject;
class CollisionBody;
class VegetationVolume;

class ModelSetShapeNode : public ModelSetNode {
public:
    static constexpr int32_t kSubKindBox = 118;
    static constexpr int32_t kSubKindDistanceBody = 177;
    static constexpr int32_t kSubKindVegetation = 197;
    // Row of the collision-filter table that the box uses, and its filter value.
    static constexpr uint32_t kBoxFilterRow = 46;
    static constexpr int32_t kBoxFilterValue = 255;
    static constexpr int32_t kBoxObjectKind = 5;
    static constexpr float kBoxHalfHeight = 0.5f;

    // What the build hands over: the owner's collision body (distance bodies), the owner's
    // rotation (its yaw is kept with a box) and the entity's sub-kind byte (vegetation lists).
    struct Owner {
        CollisionBody* body = nullptr;
        float rotation[3] = {};
        uint8_t entitySubKind = 0;
    };

    ModelSetShapeNode(const uint8_t* record, uint32_t entityId, const Owner& owner);
    ~ModelSetShapeNode() override;

    int32_t GetSubKind() const { return m_subKind; }
    // Box: its half extents and its offset above the owner's attach point; the shape's sizes
    // and the owner's yaw.
    const Vector3& GetBoxHalfExtents() const { return m_boxHalfExtents; }
    const Vector3& GetBoxOffset() const { return m_boxOffset; }
    const Vector3& GetSizes() const { return m_sizes; }
    float GetYaw() const { return m_yaw; }
    AttachedCollisionObject* GetBox() const { return m_box; }
    VegetationVolume* GetVolume() const { return m_volume; }
    CollisionBody* GetDistanceBody() const { return m_distanceBody; }

private:
    void MakeBox(const Owner& owner);
    void MakeVegetationVolume(uint8_t entitySubKind);
    // The shape block's bounds at `scale`; false for an unknown shape kind.
    bool ShapeBounds(float scale, Vector3* min, Vector3* max) const;

    int32_t m_subKind = 0;
    Vector3 m_boxHalfExtents;
    Vector3 m_boxOffset;
    Vector3 m_sizes;
    float m_yaw = 0.0f;
    AttachedCollisionObject* m_box = nullptr;
    CollisionBody* m_distanceBody = nullptr;
    VegetationVolume* m_volume = nullptr;
    SceneNode* m_volumeNode = nullptr;
};

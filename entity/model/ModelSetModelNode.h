#pragma once
// ModelSetModelNode: the node object of a model record (kind 1001) and, without a model of its
// own, of a kind-1007 record: a node whose children may hang from the bones of its skeleton
// animation player. It keeps the player, the attach table of bone attach points and, for a
// model record, its model instances (primary, substitute, shown) and collision bodies.
// Children ask GetAttachNode for a bone by name; Update makes every bone attach point follow
// its bone; SetBoneTransform takes a bone transform from the model set's own skeleton. Turning
// the node off also turns off its locator children (kind 3012) for the same reason.
//
// Built in the model set's node block by the model-set build (the attach entries in the same
// block); used on the entity's update thread.
#include <cstdint>
#include <vector>

#include "entity/model/BoneAttachTable.h"
#include "entity/model/ModelSetNode.h"
#include "entity/model/NodeAttachProvider.h"

class CollisionBody;
class MaterialParameterObject;
class ModelInstance;
class SkeletonAnimationPlayer;

class ModelSetModelNode : public ModelSetNode {
public:
    // Collision layer of the model's bodies.
    static constexpr uint32_t kModelCollisionLayer = 3;

    // `attachStorage` holds `attachCapacity` entries (the record's distinct attach names).
    ModelSetModelNode(const uint8_t* record, uint32_t entityId, BoneAttachTable::Entry* attachStorage, uint32_t attachCapacity);
    ~ModelSetModelNode() override;

    void Update() override;
    // Layer 3 of every body, on only while `on` and the node's collision is not kept off.
    void SetCollisionEnabled(bool on) override;
    // Bone attach points: see BoneAttachTable; without a player or a name, the node's own.
    SceneNode* GetAttachNode(const char* name) override;
    // Bit 0 of the shown instance's flags, pushed to its render object.
    void SetActive(bool active) override;

    // Takes a bone's matrix M (with the binding matrix B) from the model set's skeleton: the
    // pose sample B x X with X = M x inverse(local matrix of the node's scene node), and X to
    // the skeleton object for a bone with an attach point.
    void SetBoneTransform(int32_t bone, const Matrix44& bind, const Matrix44& matrix);

    // Shows a substitute instance of the model in place of the primary (use) or the primary
    // again. Unforced it acts only on a node marked for substitutes; forced, only on one that is
    // not. The substitute comes from the entity's model component, takes the primary's
    // visibility and the player's bone name mapping, and goes back to the component with the
    // material state handed to the primary.
    void SwitchModelInstance(bool useSubstitute, bool force);
    // The primary instance's material-parameter object (made on first use), handed to the
    // substitute as well; null without a primary instance.
    MaterialParameterObject* GetMaterialParameters();
    // The node's own attach provider (bone 0, the origin, the scene node's local matrix).
    const BoneAttachProvider& GetAttachProvider() const { return m_attachProvider; }
    void SetSubstituteMarker(bool marked) { m_substituteMarker = marked ? 1 : 0; }
    ModelInstance* GetSubstituteInstance() const { return m_substitute; }

    // The player is the node's (destroyed with it); set by the build.
    void SetPlayer(SkeletonAnimationPlayer* player);
    SkeletonAnimationPlayer* GetPlayer() const { return m_player; }
    void SetPrimaryInstance(ModelInstance* instance)
    {
        m_primary = instance;
        m_shown = instance;
    }
    ModelInstance* GetPrimaryInstance() const { return m_primary; }
    ModelInstance* GetShownInstance() const { return m_shown; }
    void AddCollisionBody(CollisionBody* body) { m_bodies.push_back(body); }
    const BoneAttachTable& GetAttachTable() const { return m_attachTable; }

protected:
    void OnOffReasonChanged(bool on, uint32_t reason) override;

private:
    NodeAttachProvider m_attachProvider{this};
    SkeletonAnimationPlayer* m_player = nullptr;
    ModelInstance* m_primary = nullptr;
    ModelInstance* m_substitute = nullptr;
    ModelInstance* m_shown = nullptr;
    std::vector<CollisionBody*> m_bodies;
    uint8_t m_substituteMarker = 0;
    BoneAttachTable m_attachTable;
};

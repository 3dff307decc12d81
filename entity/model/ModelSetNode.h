#pragma once
// ModelSetNode: the base of the node objects that a model-set build makes, one per node record
// of the model set, all in one memory block. A node owns a scene node placed under an attach
// point of its parent, knows its record, kind and id, caches its model-space matrix, and answers
// the common interface through which the model-set component switches nodes on and off,
// refreshes them each frame and finds attach points. An optional motion scene node between the
// node's scene node and its children carries a procedural motion.
//
// Built and destroyed by the model-set component in tree order, each node after its parent;
// used from the game update of its entity. Takes no locks.
#include <cstdint>

struct Matrix44;
class SceneNode;

class ModelSetNode {
public:
    // Flags.
    static constexpr uint32_t kFlagCollisionOff = 0x01;
    static constexpr uint32_t kFlagMatrixCached = 0x02;
    static constexpr uint32_t kFlagRefreshPending = 0x08;
    static constexpr uint32_t kFlagHasMotion = 0x10;
    static constexpr uint32_t kOffReasonCount = 12;

    // `record` is the node record in the loaded model set (null for the root node object).
    ModelSetNode(const uint8_t* record, uint32_t entityId);
    virtual ~ModelSetNode();
    ModelSetNode(const ModelSetNode&) = delete;
    ModelSetNode& operator=(const ModelSetNode&) = delete;

    virtual int32_t GetKind() const;
    virtual int32_t GetId() const;
    virtual void Update() {}
    virtual void SetCollisionEnabled(bool on) { (void)on; }
    virtual void SetParameter(float value) { (void)value; }
    virtual void UpdateByDistance(const float position[3], float range) { (void)position, (void)range; }
    // The scene node that children named by `name` hang from: here the motion scene node when
    // there is one, else the scene node (the name is ignored).
    virtual SceneNode* GetAttachNode(const char* name);
    virtual void SetActive(bool active) { (void)active; }

    // Stores the parent and the attach name and, with a parent, hangs the scene node under the
    // parent's attach node for that name.
    void SetParent(ModelSetNode* parent, const char* attachName);
    // Reason 0..11 on (cleared) or off (set); then SetActive(no reason set).
    void SetOffReason(bool on, uint32_t reason);
    bool IsActive() const { return m_offReasons == 0; }
    uint32_t GetOffReasons() const { return m_offReasons; }
    // The node's matrix in the model set's space (cached once computed).
    void GetModelSpaceMatrix(Matrix44* out);
    // World position, Euler rotation and scale of GetAttachNode(none).
    void GetWorldTransform(float out[7]);
    // Inserts a scene node between the scene node and its children (once) and answers it.
    SceneNode* EnsureMotionNode();

    const uint8_t* GetRecord() const { return m_record; }
    uint32_t GetEntityId() const { return m_entityId; }
    uint32_t GetFlags() const { return m_flags; }
    void SetFlags(uint32_t bits) { m_flags |= bits; }
    void ClearFlags(uint32_t bits) { m_flags &= ~bits; }
    SceneNode* GetSceneNode() const { return m_sceneNode; }
    SceneNode* GetMotionNode() const { return m_motionNode; }
    ModelSetNode* GetParent() const { return m_parent; }
    const char* GetParentAttachName() const { return m_parentAttachName; }
    // A parameter set the model-set component may hand to effect nodes (null by default).
    const void* overrideParameters = nullptr;

protected:
    // Told after SetOffReason changed the reasons and called SetActive.
    virtual void OnOffReasonChanged(bool on, uint32_t reason)
    {
        (void)on;
        (void)reason;
    }

    const uint8_t* m_record = nullptr;
    uint32_t m_entityId = 0;
    uint32_t m_flags = 0;
    SceneNode* m_sceneNode = nullptr;
    SceneNode* m_motionNode = nullptr;
    uint32_t m_offReasons = 0;
    ModelSetNode* m_parent = nullptr;
    const char* m_parentAttachName = nullptr;
    float m_matrixCache[4][3] = {};
};

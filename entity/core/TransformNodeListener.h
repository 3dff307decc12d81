#pragma once
// TransformNodeListener: what an entity's fade component tells, in the order they joined, when
// the entity's transform node changes (a new scene node, or a parent it rides on), so that
// objects hung on the old node can move to the new one. The listener leaves before it goes
// away. Main thread.
class SceneNode;

class TransformNodeListener {
public:
    virtual void OnTransformNodeChanged(SceneNode* node) = 0;

protected:
    ~TransformNodeListener() = default;
};

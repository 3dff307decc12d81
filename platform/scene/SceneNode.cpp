#include "platform/scene/SceneNode.h"

#include <cmath>
#include <cstring>

#include "platform/jobs/DeferredReleaseQueue.h"
#include "platform/scene/SceneNodePool.h"

TORVALE_DEFINE_RUNTIME_TYPE(SceneNode, RefCountedObject);

namespace {

constexpr float kChangeEpsilon = 1.1920929e-7f;
// Trees are shallow; a deeper chain only costs a heap-free fixed buffer walk.
constexpr int kMaxChain = 256;

bool Differs(const float* stored, const float* value, int count) {
    for (int i = 0; i < count; ++i) {
        if (std::fabs(stored[i] - value[i]) > kChangeEpsilon) {
            return true;
        }
    }
    return false;
}

// Ancestors of `node` (itself included when `includeSelf`), root first. Returns the count.
int CollectRootFirst(const SceneNode* node, const SceneNode** out) {
    const SceneNode* reversed[kMaxChain];
    int count = 0;
    for (const SceneNode* n = node; n != nullptr && count < kMaxChain; n = n->GetParent()) {
        reversed[count++] = n;
    }
    for (int i = 0; i < count; ++i) {
        out[i] = reversed[count - 1 - i];
    }
    return count;
}

// Product of the local matrices of chain[begin..end), nearest (highest index) first.
Matrix44 ComposeNearestFirst(const SceneNode* const* chain, int begin, int end) {
    Matrix44 result = Matrix44::Identity();
    for (int i = end - 1; i >= begin; --i) {
        Matrix44 local = Matrix44::Identity();
        chain[i]->GetLocalMatrix(&local);
        Matrix44::MultiplyAffine(&result, result, local);
    }
    return result;
}

Matrix44 RotationNearestFirst(const SceneNode* const* chain, int begin, int end) {
    Matrix44 result = Matrix44::Identity();
    for (int i = end - 1; i >= begin; --i) {
        Matrix44 rotation = Matrix44::Identity();
        Matrix44::FromEulerAngles(&rotation, chain[i]->GetRotation());
        Matrix44::MultiplyAffine(&result, result, rotation);
    }
    return result;
}

void Invert(Matrix44* matrix) { Matrix44::InverseWithDeterminantCopy(matrix, Matrix44::Determinant3x3(*matrix)); }

}  // namespace

SceneNode::SceneNode() : m_world(Matrix44::Identity()) {
    m_world.m[3][3] = 0.0f;  // the fourth lanes hold links; all 0 (no links)
    for (int row = 0; row < 4; ++row) {
        SetLink(row, 0);
    }
}

int32_t SceneNode::Link(int row) const {
    int32_t value;
    std::memcpy(&value, &m_world.m[row][3], sizeof(value));
    return value;
}

void SceneNode::SetLink(int row, int32_t value) { std::memcpy(&m_world.m[row][3], &value, sizeof(value)); }

void SceneNode::MarkDirty() {
    if (SceneNodePool* pool = SceneNodePool::Get()) {
        pool->MarkDirty(this);
    }
}

void SceneNode::SetPosition(const float position[3]) {
    if (Differs(m_position, position, 3)) {
        std::memcpy(m_position, position, sizeof(m_position));
        MarkDirty();
    }
}

void SceneNode::SetRotation(const float angles[3]) {
    if (Differs(m_rotation, angles, 3)) {
        std::memcpy(m_rotation, angles, sizeof(m_rotation));
        MarkDirty();
    }
}

void SceneNode::SetLocalTransform(const float position[3], const float angles[3], float scale) {
    if (Differs(m_position, position, 3) || Differs(m_rotation, angles, 3) || Differs(&m_scale, &scale, 1)) {
        std::memcpy(m_position, position, sizeof(m_position));
        std::memcpy(m_rotation, angles, sizeof(m_rotation));
        m_scale = scale;
        MarkDirty();
    }
}

void SceneNode::GetLocalMatrix(Matrix44* out) const {
    Matrix44::FromTranslationRotationScale(out, m_position, m_rotation, m_scale);
}

void SceneNode::Detach() {
    if (SceneNode* parent = GetParent()) {
        SceneNode* next = GetNextSibling();
        SceneNode* previous = GetPreviousSibling();
        if (parent->GetFirstChild() == this) {
            parent->SetLinkTo(kRowFirstChild, next == this ? nullptr : next);
        }
        if (next != this) {
            previous->SetLinkTo(kRowNext, next);
            next->SetLinkTo(kRowPrevious, previous);
        }
    }
    SetLink(kRowParent, 0);
    SetLink(kRowPrevious, 0);
    SetLink(kRowNext, 0);
    SetDepth(0);
}

void AttachSceneNode(SceneNode* parent, SceneNode* child) {
    if (child == nullptr) {
        return;
    }
    child->Detach();
    if (SceneNode* first = parent->GetFirstChild()) {
        SceneNode* last = first->GetPreviousSibling();
        child->SetLinkTo(SceneNode::kRowPrevious, last);
        child->SetLinkTo(SceneNode::kRowNext, first);
        last->SetLinkTo(SceneNode::kRowNext, child);
        first->SetLinkTo(SceneNode::kRowPrevious, child);
    } else {
        parent->SetLinkTo(SceneNode::kRowFirstChild, child);
    }
    child->SetLinkTo(SceneNode::kRowParent, parent);
    child->SetDepth(parent->GetDepth() + 1);
    child->MarkDirty();
}

void SceneNode::UpdateWorldMatrix() {
    if (SceneNode* parent = GetParent()) {
        SetDepth(parent->GetDepth() + 1);
        RecomputeWorldMatrix();
    }
}

void SceneNode::RecomputeWorldMatrix() {
    const SceneNode* parent = GetParent();
    if (parent == nullptr) {
        return;
    }
    const Matrix44& p = parent->m_world;
    if (IsTranslationOnly()) {
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) {
                m_world.m[row][col] = p.m[row][col];
            }
        }
        for (int col = 0; col < 3; ++col) {
            m_world.m[3][col] = p.m[3][col] + m_position[col];
        }
        return;
    }
    Matrix44 local = Matrix44::Identity();
    GetLocalMatrix(&local);
    Matrix44::MultiplyAffine(&m_world, local, p);
}

void SceneNode::GetWorldMatrix(Matrix44* out) const {
    GetLocalMatrix(out);
    for (const SceneNode* n = GetParent(); n != nullptr; n = n->GetParent()) {
        Matrix44 local = Matrix44::Identity();
        n->GetLocalMatrix(&local);
        Matrix44::MultiplyAffine(out, *out, local);
    }
}

void SceneNode::UpdateWorldMatrixChain() {
    const SceneNode* chain[kMaxChain];
    const int count = CollectRootFirst(this, chain);
    for (int i = 0; i < count; ++i) {
        const_cast<SceneNode*>(chain[i])->RecomputeWorldMatrix();
    }
}

void SceneNode::GetOffsetFrom(float out[3], const SceneNode* other) const {
    const SceneNode* mine[kMaxChain];
    const SceneNode* theirs[kMaxChain];
    const int myCount = CollectRootFirst(this, mine);
    const int theirCount = CollectRootFirst(other, theirs);
    int common = 0;
    while (common < myCount && common < theirCount && mine[common] == theirs[common]) {
        ++common;
    }
    // Both products run over the nodes strictly below the lowest common ancestor.
    const Matrix44 a = ComposeNearestFirst(mine, common, myCount);
    const Matrix44 b = ComposeNearestFirst(theirs, common, theirCount);
    for (int i = 0; i < 3; ++i) {
        out[i] = a.m[3][i] - b.m[3][i];
    }
}

void SceneNode::SetParentKeepWorld(SceneNode* newParent) {
    SceneNode* parent = GetParent();
    if (newParent == parent) {
        return;
    }
    if (parent == nullptr) {
        AttachSceneNode(newParent, this);
        return;
    }
    const SceneNode* oldChain[kMaxChain];
    const SceneNode* newChain[kMaxChain];
    const int oldCount = CollectRootFirst(parent, oldChain);
    const int newCount = CollectRootFirst(newParent, newChain);
    int common = 0;
    while (common < oldCount && common < newCount && oldChain[common] == newChain[common]) {
        ++common;
    }

    Matrix44 local = Matrix44::Identity();
    GetLocalMatrix(&local);
    Matrix44 a = Matrix44::Identity();
    Matrix44::MultiplyAffine(&a, local, ComposeNearestFirst(oldChain, common, oldCount));
    Matrix44 b = ComposeNearestFirst(newChain, common, newCount);
    Invert(&b);
    Matrix44 m = Matrix44::Identity();
    Matrix44::MultiplyAffine(&m, a, b);
    for (int i = 0; i < 3; ++i) {
        m_position[i] = m.m[3][i];
    }

    bool translationOnly = true;
    for (int i = common; i < oldCount; ++i) {
        translationOnly = translationOnly && oldChain[i]->IsTranslationOnly();
    }
    for (int i = common; i < newCount; ++i) {
        translationOnly = translationOnly && newChain[i]->IsTranslationOnly();
    }
    if (!translationOnly) {
        Matrix44 rotation = Matrix44::Identity();
        Matrix44::FromEulerAngles(&rotation, m_rotation);
        Matrix44::MultiplyAffine(&rotation, rotation, RotationNearestFirst(oldChain, common, oldCount));
        Matrix44 newRotation = RotationNearestFirst(newChain, common, newCount);
        Invert(&newRotation);
        Matrix44::MultiplyAffine(&rotation, rotation, newRotation);
        Matrix44::ToEulerAngles(rotation, m_rotation);
        for (int i = common; i < oldCount; ++i) {
            m_scale *= oldChain[i]->GetScale();
        }
        for (int i = common; i < newCount; ++i) {
            m_scale /= newChain[i]->GetScale();
        }
    }
    AttachSceneNode(newParent, this);
}

void SceneNode::OnFinalRelease() {
    Detach();
    // The children become roots: they keep their ring, depth bits, local values and cache.
    if (SceneNode* first = GetFirstChild()) {
        SceneNode* child = first;
        do {
            child->SetLink(kRowParent, 0);
            child = child->GetPreviousSibling();
        } while (child != first);
    }
    SetLink(kRowFirstChild, 0);
}

void SceneNode::Destroy() { DeferredReleaseQueue::Enqueue(this, false); }

void SceneNode::DestroyReleased() {
    SceneNodePool* pool = SceneNodePool::Get();
    this->~SceneNode();
    if (pool != nullptr) {
        pool->FreeNode(this);
    }
}

// A released node is detached: its sibling lanes are free to carry the queue's link.
DeferredReleasable* SceneNode::GetReleaseNext() const {
    const uint64_t bits = (static_cast<uint64_t>(static_cast<uint32_t>(Link(kRowNext))) << 32) |
                          static_cast<uint32_t>(Link(kRowPrevious));
    return reinterpret_cast<DeferredReleasable*>(bits);
}

void SceneNode::SetReleaseNext(DeferredReleasable* next) {
    const uint64_t bits = reinterpret_cast<uint64_t>(next);
    SetLink(kRowPrevious, static_cast<int32_t>(static_cast<uint32_t>(bits)));
    SetLink(kRowNext, static_cast<int32_t>(static_cast<uint32_t>(bits >> 32)));
}

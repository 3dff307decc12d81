#include <algorithm>
#include <cmath>

#include "entity/core/Entity.h"
#include "entity/core/FadeComponent.h"
#include "entity/core/EntityAnchor.h"
#include "entity/core/FadeComponentManager.h"
#include "entity/core/LocatorComponent.h"
#include "entity/core/ModelComponent.h"
#include "entity/core/TransformNodeListener.h"
#include "render/ModelInstance.h"
#include "render/RenderModelComponent.h"
#include "platform/scene/SceneNode.h"
#include "render/RenderObject.h"
#include "render/RenderScene.h"

namespace fade_cells {

constexpr float kTiny = 1.1920929e-7f;
constexpr float kHuge = 3.4028235e38f;
// The centre of a dynamic entity: this locator, else this model node.
constexpr int32_t kCentreLocator = 1011;
constexpr const char* kCentreNode = "n_center";

void GrowBox(BoundingBox* box, const BoundingBox& other, bool first)
{
    if (first) {
        *box = other;
    } else {
        box->Merge(other);
    }
}

void GrowSphere(BoundingSphere* sphere, const BoundingSphere& other, bool first)
{
    if (first) {
        *sphere = other;
    } else {
        sphere->Merge(other);
    }
}

VisibleItemRegistry* Registry()
{
    RenderScene* scene = RenderScene::Get();
    return scene != nullptr ? &scene->GetRegistry() : nullptr;
}

// The grid coordinate of `centre` on one axis: its offset from the box minimum in cells,
// clamped into the grid (the far face and rounding would reach d) and 0 on a flat axis (the
// cell size is 0 there).
uint32_t GridCoordinate(float centre, float minimum, float cellSize, uint32_t d)
{
    if (!(cellSize > 0.0f)) {
        return 0;
    }
    const float cell = std::floor((centre - minimum) / cellSize);
    if (!(cell > 0.0f)) {
        return 0;
    }
    return std::min(static_cast<uint32_t>(std::min(cell, static_cast<float>(d))), d - 1);
}

}  // namespace fade_cells

using namespace fade_cells;

SceneNode* FadeComponent::GetTransformNode() const
{
    if (m_transformOverride != nullptr) {
        return m_transformOverride;
    }
    return GetEntity() != nullptr ? GetEntity()->GetSceneNode() : nullptr;
}

float FadeComponent::EntityScale() const
{
    const SceneNode* node = GetEntity() != nullptr ? GetEntity()->GetSceneNode() : nullptr;
    return node != nullptr ? node->GetScale() : 1.0f;
}

void FadeComponent::AddRenderItem(RenderItem* item, RenderObject* object)
{
    if (item == nullptr) {
        return;
    }
    if (object != nullptr) {
        item->AdoptRenderObject(object);
    } else {
        RenderObject* made = item->CreateRenderObject();
        if (made != nullptr) {
            item->AdoptRenderObject(made);
        } else {
            item->ReleaseRenderObject();
        }
    }
    if (RenderObject* held = item->GetRenderObject()) {
        const BoundingSphere sphere = item->GetOffsetSphere();
        held->SetBoundingSphere(sphere.centre, sphere.radius);
    }
    if ((flags & kRegistered) != 0) {
        m_mainCell.items.Append(item);
    } else {
        m_pendingItems.Append(item);
    }
    ++m_itemCount;
    if ((flags & kRenderFlagOverride) != 0) {
        item->SetRenderFlag(1, (flags & kRenderFlagValue) != 0);
    }
}

void FadeComponent::AddRenderItemSharing(RenderItem* item, RenderItem* source)
{
    if (item == nullptr) {
        return;
    }
    RenderObject* shared = source != nullptr ? source->GetRenderObject() : nullptr;
    if (shared != nullptr) {
        shared->AddRef();
    }
    item->AdoptRenderObject(shared);
    RenderItemList* list = nullptr;
    if (source != nullptr && source->listOwner != nullptr) {
        list = static_cast<RenderItemList*>(source->listOwner);
    } else {
        list = (flags & kRegistered) != 0 ? &m_mainCell.items : &m_pendingItems;
    }
    list->InsertAfter(source, item);
    ++m_itemCount;
    if ((flags & kRenderFlagOverride) != 0) {
        item->SetRenderFlag(1, (flags & kRenderFlagValue) != 0);
    }
}

void FadeComponent::RemoveRenderItem(RenderItem* item)
{
    if (item == nullptr || item->listOwner == nullptr) {
        return;
    }
    item->ReleaseRenderObject();
    static_cast<RenderItemList*>(item->listOwner)->Remove(item);
    if (m_itemCount > 0) {
        --m_itemCount;
    }
}

void FadeComponent::AddBoundSource(RenderItem* source)
{
    if (source != nullptr && source->listOwner == nullptr) {
        m_boundSources.Append(source);
    }
}

void FadeComponent::RemoveBoundSource(RenderItem* source)
{
    m_boundSources.Remove(source);
}

void FadeComponent::QueueRegistration()
{
    if ((flags & (kQueued | kRegistered)) != 0 || m_manager == nullptr) {
        return;
    }
    m_manager->QueueComponent(this);
    if (GetListIndex() == -1) {
        m_manager->ListForUpdate(this);
    }
}

bool FadeComponent::ComputeBounds(const RenderItemList& list, BoundingBox* box, BoundingSphere* sphere,
                                  BoundingSphere* copy) const
{
    bool first = true;
    auto take = [&](const RenderItem* item) {
        const BoundingSphere s = m_boundsProvider != nullptr ? m_boundsProvider->GetItemSphere(*item) : item->GetOffsetSphere();
        const BoundingBox b = m_boundsProvider != nullptr ? m_boundsProvider->GetItemBox(*item) : item->GetBox();
        GrowSphere(sphere, s, first);
        GrowBox(box, b, first);
        first = false;
    };
    list.ForEach(take);
    m_boundSources.ForEach(take);
    if (first) {
        return false;
    }
    const float scale = EntityScale();
    if (scale != 1.0f && scale > kTiny) {
        sphere->centre = sphere->centre * scale;
    }
    if (copy != nullptr) {
        *copy = *sphere;
    }
    return true;
}

void FadeComponent::RefreshBounds()
{
    if ((flags & kRegistered) == 0) {
        m_mainCell.hasBounds = ComputeBounds(m_pendingItems, &m_mainCell.box, &m_mainCell.sphere, nullptr);
        return;
    }
    ForEachCell([this](RenderCell& cell) {
        BoundingSphere copy;
        if (ComputeBounds(cell.items, &cell.box, &cell.sphere, &copy)) {
            cell.hasBounds = true;
            cell.centreOffset = copy.centre;
        }
    });
}

void FadeComponent::GetBounds(BoundingBox* out) const
{
    if ((flags & kRegistered) == 0) {
        *out = m_mainCell.box;
        return;
    }
    BoundingBox all{Vector3{kHuge, kHuge, kHuge}, Vector3{-kHuge, -kHuge, -kHuge}};
    auto add = [&all](const RenderCell& cell) {
        if (cell.visibleItem != nullptr) {
            all.Merge(cell.box);
        }
    };
    add(m_mainCell);
    for (uint64_t i = 0; i < m_cellCount; ++i) {
        add(m_cells[i]);
    }
    *out = all;
}

void FadeComponent::ClearCells()
{
    VisibleItemRegistry* registry = Registry();
    auto drop = [registry](RenderCell& cell) {
        if (cell.visibleItem != nullptr && registry != nullptr) {
            registry->ReleaseItem(cell.visibleItem);
        }
        cell.visibleItem = nullptr;
    };
    drop(m_mainCell);
    for (uint64_t i = 0; i < m_cellCount; ++i) {
        drop(m_cells[i]);
        // Items still in a grid cell go back to the main cell, so that they stay reachable.
        m_mainCell.items.TakeAll(m_cells[i].items);
    }
    delete[] m_cells;
    m_cells = nullptr;
    m_cellCount = 0;
}

void FadeComponent::PlaceItemsInGrid(uint32_t d)
{
    m_cellCount = static_cast<uint64_t>(d) * d * d;
    m_cells = new RenderCell[m_cellCount];
    const BoundingBox& whole = m_mainCell.box;
    const Vector3 cellSize{(whole.max.x - whole.min.x) / static_cast<float>(d),
                           (whole.max.y - whole.min.y) / static_cast<float>(d),
                           (whole.max.z - whole.min.z) / static_cast<float>(d)};
    while (RenderItem* item = m_pendingItems.First()) {
        m_pendingItems.Remove(item);
        const BoundingBox box = m_boundsProvider != nullptr ? m_boundsProvider->GetItemBox(*item) : item->GetBox();
        const BoundingSphere sphere = m_boundsProvider != nullptr ? m_boundsProvider->GetItemSphere(*item) : item->GetOffsetSphere();
        const Vector3 half{(box.max.x - box.min.x) * 0.5f, (box.max.y - box.min.y) * 0.5f, (box.max.z - box.min.z) * 0.5f};
        const bool tooLarge = half.x > cellSize.x * 0.5f || half.y > cellSize.y * 0.5f || half.z > cellSize.z * 0.5f;
        if (tooLarge) {
            m_mainCell.items.Append(item);
            continue;
        }
        const Vector3 centre{(box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f, (box.min.z + box.max.z) * 0.5f};
        const uint32_t x = GridCoordinate(centre.x, whole.min.x, cellSize.x, d);
        const uint32_t y = GridCoordinate(centre.y, whole.min.y, cellSize.y, d);
        const uint32_t z = GridCoordinate(centre.z, whole.min.z, cellSize.z, d);
        RenderCell& cell = m_cells[x + d * (y + d * z)];
        const bool first = cell.items.IsEmpty();
        GrowBox(&cell.box, box, first);
        GrowSphere(&cell.sphere, sphere, first);
        cell.centreOffset = cell.sphere.centre;
        cell.centreW = cell.sphere.radius;
        cell.hasBounds = true;
        cell.items.Append(item);
    }
    // The main cell keeps the whole box only for what stayed in it.
    BoundingSphere unused;
    m_mainCell.hasBounds = ComputeBounds(m_mainCell.items, &m_mainCell.box, &m_mainCell.sphere, &unused);
}

void FadeComponent::RegisterCell(RenderCell& cell)
{
    cell.owner = this;
    VisibleItemRegistry* registry = Registry();
    if (registry == nullptr) {
        return;
    }
    SceneNode* node = GetTransformNode();
    const bool hasOverride = m_transformOverride != nullptr;
    if (IsDynamic()) {
        BoundingSphere sphere = cell.sphere;
        const float scale = EntityScale();
        if (scale != 1.0f && scale > kTiny) {
            sphere.centre = sphere.centre * (1.0f / scale);
            sphere.radius /= scale;
        }
        cell.visibleItem = registry->AddDynamicItem(node, sphere, hasOverride, &cell);
    } else {
        uint8_t placement = registry->PlacementClassOf(cell.box);
        if ((placement & 0x80) != 0) {
            placement = 0;
        }
        cell.visibleItem = registry->AddItem(renderKind, node, cell.box, hasOverride, placement, &cell);
    }
}

void FadeComponent::Register()
{
    if ((flags & kRegistered) != 0 || (m_itemCount == 0 && m_boundSources.IsEmpty())) {
        return;
    }
    const uint64_t groups = (m_itemCount + kItemsPerCell - 1) / kItemsPerCell;
    const bool keepOne = m_boundsProvider != nullptr && m_boundsProvider->KeepOneCell();
    m_mainCell.owner = this;
    if (groups > 1 && m_boundSources.IsEmpty() && m_locatorSpheres.empty() && !keepOne && !IsDynamic()) {
        const uint32_t d = static_cast<uint32_t>(std::ceil(std::cbrt(static_cast<double>(groups)) - 1e-9));
        PlaceItemsInGrid(std::max(d, 2u));
        if (!m_mainCell.items.IsEmpty()) {
            RegisterCell(m_mainCell);
        }
        for (uint64_t i = 0; i < m_cellCount; ++i) {
            m_cells[i].owner = this;
            if (!m_cells[i].items.IsEmpty()) {
                RegisterCell(m_cells[i]);
            }
        }
    } else {
        m_mainCell.items.TakeAll(m_pendingItems);
        if (IsDynamic()) {
            UpdateCentreOffset();
        }
        RegisterCell(m_mainCell);
    }
    flags |= kRegistered;
}

const LocatorSkeletonSource* FadeComponent::CentreSkeleton() const
{
    if (m_model == nullptr || m_model->GetModels().empty()) {
        return nullptr;
    }
    return m_model->GetModels().front()->GetInstance();
}

bool FadeComponent::FindCentreOffset(Vector3* out)
{
    // A source found missing once is not asked again.
    if ((flags & kNoCentreLocator) == 0) {
        if (m_locator != nullptr && m_locator->GetLocatorOffset(kCentreLocator, out)) {
            return true;
        }
        flags |= kNoCentreLocator;
    }
    if ((flags & kNoCentreNode) == 0) {
        const LocatorSkeletonSource* skeleton = CentreSkeleton();
        const int32_t bone = skeleton != nullptr ? skeleton->FindBoneIndex(kCentreNode) : -1;
        Matrix44 transform;
        if (bone >= 0 && skeleton->GetBoneTransformA(bone, &transform)) {
            *out = Vector3{transform.m[3][0], transform.m[3][1], transform.m[3][2]};
            return true;
        }
        flags |= kNoCentreNode;
    }
    return false;
}

void FadeComponent::UpdateCentreOffset()
{
    Vector3 offset;
    if (FindCentreOffset(&offset)) {
        const LocatorSkeletonSource* skeleton = CentreSkeleton();
        ForEachCell([&](RenderCell& cell) {
            const Vector3 d = offset - cell.centreOffset;
            if (std::fabs(d.x) > kTiny || std::fabs(d.y) > kTiny || std::fabs(d.z) > kTiny) {
                cell.centreOffset = offset;
            }
            cell.sphere.centre = cell.centreOffset;
            for (const LocatorSphere& around : m_locatorSpheres) {
                Matrix44 bone;
                if (skeleton != nullptr && skeleton->GetBoneTransformA(around.bone, &bone)) {
                    BoundingSphere grown;
                    grown.centre = Vector3{bone.m[3][0], bone.m[3][1], bone.m[3][2]};
                    grown.radius = around.radius;
                    cell.sphere.Merge(grown);
                }
            }
        });
        const float scale = EntityScale();
        const Vector3 placed = scale != 1.0f && scale > kTiny ? offset * (1.0f / scale) : offset;
        ForEachItem([&placed](RenderItem* item) {
            RenderObject* object = item->GetRenderObject();
            if ((item->itemFlags & RenderItem::kFollowsCentre) != 0 && object != nullptr) {
                const BoundingSphere own = item->GetOffsetSphere();
                object->SetBoundingSphere(placed + own.centre, own.radius);
            }
        });
    }
    BoundingSphere extra;
    if (m_boundsProvider != nullptr && m_boundsProvider->GetExtraSphere(&extra)) {
        ForEachCell([&extra](RenderCell& cell) {
            if (cell.hasBounds) {
                cell.sphere.Merge(extra);
            } else {
                cell.sphere = extra;
                cell.hasBounds = true;
            }
        });
    }
}

void FadeComponent::MoveVisibleItem(RenderCell& cell)
{
    VisibleItemRegistry* registry = Registry();
    if (cell.visibleItem == nullptr || registry == nullptr) {
        return;
    }
    if (IsDynamic()) {
        BoundingSphere sphere = cell.sphere;
        const float scale = EntityScale();
        if (scale != 1.0f && scale > kTiny) {
            sphere.centre = sphere.centre * (1.0f / scale);
            sphere.radius /= scale;
        }
        registry->UpdateDynamicItem(cell.visibleItem, GetTransformNode(), sphere);
    } else {
        registry->UpdateItem(cell.visibleItem, GetTransformNode(), cell.box);
    }
}

void FadeComponent::MarkMoved(bool fromParent)
{
    if (m_parent != nullptr && !fromParent) {
        return;
    }
    flags |= kMoved;
    lodLevel = 256;
    if (IsDynamic()) {
        UpdateCentreOffset();
    }
    if (m_mainCell.visibleItem != nullptr) {
        MoveVisibleItem(m_mainCell);
    }
    for (uint64_t i = 0; i < m_cellCount; ++i) {
        if (m_cells[i].visibleItem != nullptr) {
            MoveVisibleItem(m_cells[i]);
        }
    }
    for (FadeComponent* child : m_children) {
        child->MarkMoved(true);
    }
}

void FadeComponent::OnTransformNodeChanged(SceneNode* node)
{
    VisibleItemRegistry* registry = Registry();
    ForEachCell([&](RenderCell& cell) {
        if (cell.visibleItem != nullptr && registry != nullptr) {
            if (cell.visibleItem->dynamic) {
                registry->UpdateDynamicItem(cell.visibleItem, node, cell.visibleItem->sphere);
            } else {
                registry->UpdateItem(cell.visibleItem, node, cell.visibleItem->box);
            }
        }
    });
    ForEachItem([node](RenderItem* item) {
        if ((item->itemFlags & RenderItem::kTakesEntityTransform) != 0) {
            item->SetTransformNode(node);
        }
    });
    for (TransformNodeListener* listener : std::vector<TransformNodeListener*>(m_moveListeners)) {
        listener->OnTransformNodeChanged(node);
    }
    // Linked children ride along: on a foreign node (a moving base) they are anchored under the
    // entity anchor; back on the entity's own node they leave it.
    const Entity* entity = GetEntity();
    const SceneNode* own = entity != nullptr ? entity->GetSceneNode() : nullptr;
    for (FadeComponent* child : m_children) {
        Entity* childEntity = child->GetEntity();
        if (childEntity == nullptr || g_entityAnchor == nullptr) {
            continue;
        }
        if (node != own) {
            if (g_entityAnchor->AnchorEntity(*childEntity) || g_entityAnchor->IsAnchored(childEntity->GetId())) {
                child->flags |= kAnchored;
            }
        } else if (g_entityAnchor->DetachEntity(childEntity->GetId()) && !child->IsDynamic()) {
            child->flags &= ~kAnchored;
            if (m_manager != nullptr) {
                m_manager->ListForUpdate(child);
            }
        }
    }
}

void FadeComponent::AddMoveListener(TransformNodeListener* listener)
{
    if (listener != nullptr && std::find(m_moveListeners.begin(), m_moveListeners.end(), listener) == m_moveListeners.end()) {
        m_moveListeners.push_back(listener);
    }
}

void FadeComponent::RemoveMoveListener(TransformNodeListener* listener)
{
    m_moveListeners.erase(std::remove(m_moveListeners.begin(), m_moveListeners.end(), listener), m_moveListeners.end());
}

void FadeComponent::SetRenderFlagOverride(bool value, bool toChildren)
{
    flags |= kRenderFlagOverride;
    flags = value ? (flags | kRenderFlagValue) : (flags & ~kRenderFlagValue);
    flags = toChildren ? (flags | kRenderFlagToChildren) : (flags & ~kRenderFlagToChildren);
    const bool on = value;
    ForEachItem([on](RenderItem* item) { item->SetRenderFlag(1, on); });
    if (toChildren) {
        for (FadeComponent* child : m_children) {
            child->SetRenderFlagOverride(value, toChildren);
        }
    }
}

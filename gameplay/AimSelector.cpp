#include "gameplay/AimSelector.h"

#include <algorithm>
#include <cmath>

#include "game/services/TargetPoint.h"
#include "game/services/TargetPointManager.h"
#include "gameplay/AimSelectorWorld.h"
#include "gameplay/CameraManager.h"
#include "platform/core/DeltaTimer.h"
#include "platform/core/RefCountedObject.h"

namespace {

AimSelectorWorld* g_aimSelectorWorld = nullptr;

constexpr float kAimDegreesToRadians = 0.017453292f;
constexpr float kAimSqrtTwo = 1.4142135f;
constexpr float kAimFadeRate = 0.5f;

Camera* AimCamera()
{
    return g_cameraManager != nullptr ? g_cameraManager->FindCamera(0) : nullptr;
}

void ReleaseEntryPoint(AimTargetEntry& entry)
{
    if (entry.point != nullptr) {
        entry.point->Release();
        entry.point = nullptr;
    }
}

}  // namespace

void AimCameraOffset::Apply(CameraLook& look)
{
    Vector3 forward;
    WorldPosition::DirectionTo(&forward, look.eye, look.target);
    Vector3 side;
    Vector3::Normalized(&side, Vector3::Cross(forward, look.up));
    Vector3 between;
    WorldPosition::Difference(&between, look.eye, look.target);
    const float m = between.Length();
    const float a = (2.0f * m_selector.GetCursorX() - 1.0f) * AimSelector::kMaxOffsetDegrees * kAimDegreesToRadians;
    const float b = -(2.0f * m_selector.GetCursorY() - 1.0f) * AimSelector::kMaxOffsetDegrees * look.verticalFactor *
                    kAimDegreesToRadians;
    const Vector3 shift = (side * std::sin(a) + look.up * std::sin(b)) * (m * weight);
    WorldPosition::Offset(&look.target, look.target, shift);
}

AimSelector::AimSelector() : m_offset(*this)
{
    m_flags = kCursorInput | kSnapping | kAimingAllowed | kLostTestByMovement;
    m_snapCurve.curve = EasedValue::kLinear;
    m_cursor.kind = AimTargetEntry::kKindCursor;
}

AimSelector::~AimSelector()
{
    SetAimPoint(nullptr);
    for (AimTargetEntry& entry : m_extras)
        ReleaseEntryPoint(entry);
    m_extras.clear();
    ReleaseEntryPoint(m_main);
    ReleaseEntryPoint(m_cursor);
    DetachOffset();
}

void AimSelector::SetWorld(AimSelectorWorld* world)
{
    g_aimSelectorWorld = world;
}

void AimSelector::RequestStart()
{
    m_flags = (m_flags | kStartRequested) & ~kStopRequested;
}

void AimSelector::RequestStop()
{
    m_flags = (m_flags | kStopRequested) & ~kStartRequested;
}

void AimSelector::Shutdown()
{
    m_requestedId = 0;
    m_flags &= ~(kActive | kStartRequested | kStopRequested);
    DetachOffset();
}

void AimSelector::DetachOffset()
{
    if (m_offsetCamera != nullptr)
        m_offsetCamera->RemoveModifier(&m_offset);
    m_offsetCamera = nullptr;
}

void AimSelector::SetAimPoint(TargetPoint* point)
{
    AssignCounted(m_aimPoint, point);
}

bool AimSelector::GetViewport(Viewport* out) const
{
    const Camera* camera = AimCamera();
    if (camera == nullptr || !camera->HasViewport())
        return false;
    *out = {camera->viewport.x, camera->viewport.y, camera->viewport.width, camera->viewport.height};
    return true;
}

float AimSelector::ScreenScale() const
{
    Viewport viewport;
    return GetViewport(&viewport) ? viewport.width / kReferenceWidth : 1.0f;
}

float AimSelector::PixelDistance(float ax, float ay, float bx, float by) const
{
    Viewport viewport{0.0f, 0.0f, 1920.0f, 1080.0f};
    GetViewport(&viewport);
    const float dx = (ax - bx) * viewport.width;
    const float dy = (ay - by) * viewport.height;
    return std::sqrt(dx * dx + dy * dy);
}

float AimSelector::GetCursorSensitivity() const
{
    const float d = std::hypot(m_cursor.screenX - m_main.screenX, m_cursor.screenY - m_main.screenY);
    const float near = 0.2f * kAimSqrtTwo;
    const float far = 0.8f * kAimSqrtTwo;
    const float t = std::clamp((d - near) / (far - near), 0.0f, 1.0f);
    return (1.0f - t) * 2.5f + t * 5.0f;
}

void AimSelector::Update(const DeltaTimer& timer)
{
    UpdateSeconds(static_cast<float>(static_cast<double>(timer.delta) * timer.timeScale / 300000.0));
}

void AimSelector::UpdateSeconds(float dt)
{
    if ((m_flags & kStartRequested) != 0) {
        m_cursor.screenX = 0.5f;
        m_cursor.screenY = 0.5f;
        MakeCursorTargetPoint();
        m_fade = 0.0f;
        m_offset.weight = 0.0f;
        DetachOffset();
        if (Camera* camera = AimCamera()) {
            camera->AddModifier(&m_offset);
            m_offsetCamera = camera;
        }
        m_flags = (m_flags & ~kStartRequested) | kActive;
    }
    if ((m_flags & kStopRequested) != 0) {
        m_requestedId = 0;
        m_flags &= ~(kActive | kStopRequested);
    }
    const bool active = (m_flags & kActive) != 0;
    m_fade = std::clamp(m_fade + (active ? dt : -dt) * kAimFadeRate, 0.0f, 1.0f);
    m_offset.weight = m_fade;
    if (!active && m_fade <= 0.0f)
        DetachOffset();
    if ((m_flags & (kActive | kAimingAllowed)) != (kActive | kAimingAllowed))
        return;

    const bool alternative = g_aimSelectorWorld != nullptr && g_aimSelectorWorld->IsAlternativeMode();
    m_selectFactor = alternative ? m_alternativeFactors[0] : m_normalFactors[0];
    m_lostFactor = alternative ? m_alternativeFactors[1] : m_normalFactors[1];
    MoveCursor(dt);
    ProjectEntry(m_main);
    for (AimTargetEntry& entry : m_extras)
        ProjectEntry(entry);
    if ((m_flags & kSnapping) != 0) {
        const uint32_t requested = m_requestedId;
        m_requestedId = 0;
        if (requested != 0 && requested == m_main.entity) {
            m_main.selected = 1;
            m_flags |= kSelected | kReached;
            m_lostTimer = 0.0f;
            RecordSelection(m_main);
        } else {
            UpdateSelection(dt);
        }
        PullCursor(dt);
    }
    ClampCursor();
    uint32_t previous = 0;
    UpdateHover(&previous);
    const AimTargetEntry* hovered = m_main.hovered ? &m_main : nullptr;
    for (const AimTargetEntry& entry : m_extras)
        hovered = hovered != nullptr ? hovered : (entry.hovered ? &entry : nullptr);
    UpdateAimTarget((hovered != nullptr ? hovered->entity : 0) != previous);
}

void AimSelector::MoveCursor(float dt)
{
    Viewport viewport;
    Camera* camera = AimCamera();
    if ((m_flags & kCursorInput) == 0 || camera == nullptr || !GetViewport(&viewport) || g_aimSelectorWorld == nullptr ||
        !g_aimSelectorWorld->IsUiRunning())
        return;
    int32_t dx = 0, dy = 0;
    g_aimSelectorWorld->GetMoveStick(&dx, &dy);
    const float s = GetCursorSensitivity() * 0.002f;
    const float aspect = camera->GetAspect();
    m_cursor.screenX += static_cast<float>(dx) * s * dt;
    m_cursor.screenY -= static_cast<float>(dy) * s * aspect * dt;
    bool pointerUse = false;
    if (std::abs(dx) > kFastInputThreshold || std::abs(dy) > kFastInputThreshold) {
        m_flags = (m_flags | kFastInput) & ~kReached;
    } else {
        m_flags &= ~kFastInput;
        float px = 0.0f, py = 0.0f;
        const bool pointerActive = g_aimSelectorWorld->GetPointer(&px, &py);
        pointerUse = (m_flags & kPointerMode) != 0 || pointerActive;
        if (pointerUse) {
            m_cursor.screenX = std::max(0.0f, px - viewport.x) / viewport.width;
            m_cursor.screenY = std::max(0.0f, py - viewport.y) / viewport.height;
        }
    }
    const bool wasPointer = (m_flags & kPointerMode) != 0;
    if (pointerUse && !wasPointer && (m_flags & kSnapping) != 0)
        SetSnapping(false);
    else if (!pointerUse && wasPointer)
        SetSnapping(true);
    m_flags = pointerUse ? (m_flags | kPointerMode) : (m_flags & ~kPointerMode);
}

bool AimSelector::GetEntryWorldPosition(const AimTargetEntry& entry, WorldPosition* out) const
{
    AimSelectorWorld* world = g_aimSelectorWorld;
    switch (entry.kind) {
    case AimTargetEntry::kKindEntity:
        if (entry.point != nullptr && entry.point->GetWorldPosition(out))
            return true;
        break;
    case AimTargetEntry::kKindLocator:
        if (world != nullptr && world->GetLocatorPosition(entry.entity, entry.locator, out))
            return true;
        break;
    case AimTargetEntry::kKindCursor:
        if (GetCursorRayPoint(out))
            return true;
        break;
    default:
        break;
    }
    return world != nullptr && world->GetEntityPosition(entry.entity, out);
}

void AimSelector::ProjectEntry(AimTargetEntry& entry)
{
    Camera* camera = AimCamera();
    Viewport viewport;
    if (entry.entity == 0 || camera == nullptr || !GetViewport(&viewport))
        return;
    WorldPosition position;
    if (!GetEntryWorldPosition(entry, &position))
        return;
    if (entry.selected != 0 && m_lostTimer <= 0.0f)
        RecordSelection(entry);
    const Vector3 point = position.GetAbsolutePosition();
    float x = 0.0f, y = 0.0f;
    if (!camera->ProjectToScreen(point, &x, &y))
        return;
    entry.screenX = (x - viewport.x) / viewport.width;
    entry.screenY = (y - viewport.y) / viewport.height;
    float radius = g_aimSelectorWorld != nullptr ? g_aimSelectorWorld->GetModelRadius(entry.entity) : 0.0f;
    if (entry.kind == AimTargetEntry::kKindEntity)
        radius *= m_radiusScale;
    Vector3 forward, side, up;
    camera->GetAxes(&forward, &side, &up);
    float edgeX = 0.0f, edgeY = 0.0f;
    entry.radius = camera->ProjectToScreen(point + side * radius, &edgeX, &edgeY) ? std::hypot(edgeX - x, edgeY - y) : 0.0f;
}

bool AimSelector::IsUnderCursor(const AimTargetEntry& entry) const
{
    return entry.entity != 0 &&
           PixelDistance(m_cursor.screenX, m_cursor.screenY, entry.screenX, entry.screenY) <= kPickMargin * ScreenScale() + entry.radius;
}

bool AimSelector::IsWithinSelectRadius(float x, float y, const AimTargetEntry& entry, float k) const
{
    return PixelDistance(x, y, entry.screenX, entry.screenY) <= m_selectFactor * entry.radius * k + kPickMargin * ScreenScale();
}

AimTargetEntry* AimSelector::SelectedEntry()
{
    if (m_main.selected != 0)
        return &m_main;
    for (AimTargetEntry& entry : m_extras) {
        if (entry.selected != 0)
            return &entry;
    }
    return nullptr;
}

void AimSelector::RecordSelection(const AimTargetEntry& entry)
{
    m_selectedX = entry.screenX;
    m_selectedY = entry.screenY;
    WorldPosition position;
    if (GetEntryWorldPosition(entry, &position))
        m_selectedPosition = position;
}

void AimSelector::CheckSelectionLost(float dt)
{
    if ((m_flags & kSelected) == 0 || (m_flags & kSelectionLost) != 0)
        return;
    m_lostTimer += dt;
    if (m_lostTimer <= m_lostInterval)
        return;
    m_lostTimer = 0.0f;
    AimTargetEntry* selected = SelectedEntry();
    if ((m_flags & kLostTestByMovement) == 0 || selected == nullptr)
        return;
    WorldPosition now;
    bool lost = false;
    if (GetEntryWorldPosition(*selected, &now)) {
        Vector3 moved;
        WorldPosition::Difference(&moved, m_selectedPosition, now);
        lost = moved.Length() > m_lostThreshold && !IsWithinSelectRadius(m_selectedX, m_selectedY, *selected, m_lostFactor);
    }
    m_flags = lost ? (m_flags | kSelectionLost) : (m_flags & ~kSelectionLost);
}

void AimSelector::UpdateSelection(float dt)
{
    const AimTargetEntry* before = SelectedEntry();
    const uint32_t kept = before != nullptr ? before->entity : 0;
    CheckSelectionLost(dt);
    m_main.selected = 0;
    for (AimTargetEntry& entry : m_extras)
        entry.selected = 0;
    m_flags &= ~kSelected;
    m_requestedId = 0;
    if (m_main.entity != 0 && IsWithinSelectRadius(m_cursor.screenX, m_cursor.screenY, m_main, 1.0f)) {
        m_main.selected = 1;
        m_flags |= kSelected;
    }
    // A selection begins only while the stick drives the cursor past the target; once begun it
    // lasts while the cursor stays within the select radius.
    if (kept == 0 && (m_flags & kFastInput) == 0 && m_main.selected != 0) {
        m_main.selected = 0;
        m_flags &= ~kSelected;
    }
    const uint32_t now = m_main.selected != 0 ? m_main.entity : 0;
    if (now == 0 || now != kept || (m_flags & kFastInput) != 0)
        m_flags &= ~kSelectionLost;
    if (now != 0 && now != kept) {
        m_flags &= ~kReached;
        m_snapDistance = PixelDistance(m_cursor.screenX, m_cursor.screenY, m_main.screenX, m_main.screenY);
        const bool alternative = g_aimSelectorWorld != nullptr && g_aimSelectorWorld->IsAlternativeMode();
        m_snapCurve = {EasedValue::kEaseIn, alternative ? 18.0f : 6.0f, 0.0f, m_snapDistance, 0.0f};
        m_lostTimer = 0.0f;
        RecordSelection(m_main);
    }
}

void AimSelector::PullCursor(float dt)
{
    if ((m_flags & kSelected) == 0 || (m_flags & (kSelectionLost | kFastInput)) != 0)
        return;
    Camera* camera = AimCamera();
    AimTargetEntry* selected = SelectedEntry();
    if (camera == nullptr || selected == nullptr)
        return;
    Viewport viewport{0.0f, 0.0f, 1920.0f, 1080.0f};
    GetViewport(&viewport);
    const float diffX = selected->screenX - m_cursor.screenX;
    const float diffY = selected->screenY - m_cursor.screenY;
    const float pixelX = diffX * viewport.width;
    const float pixelY = diffY * viewport.height;
    const float d = std::sqrt(pixelX * pixelX + pixelY * pixelY);
    const float covered = std::max(0.0f, m_snapDistance - d);
    m_snapCurve.elapsed = covered;
    const float g = (m_snapCurve.duration > 0.0f && covered < m_snapCurve.duration) ? m_snapCurve.Evaluate() * 0.002f : 0.0f;
    if (d < kReachedDistance || (m_flags & kReached) != 0) {
        m_flags |= kReached;
        m_cursor.screenX = selected->screenX;
        m_cursor.screenY = selected->screenY;
        return;
    }
    const float stepX = (pixelX / d) * 100.0f * g * dt;
    const float stepY = (pixelY / d) * 100.0f * g * camera->GetAspect() * dt;
    m_cursor.screenX += diffX >= 0.0f ? std::min(stepX, diffX) : std::max(stepX, diffX);
    m_cursor.screenY += diffY >= 0.0f ? std::min(stepY, diffY) : std::max(stepY, diffY);
}

void AimSelector::ClampCursor()
{
    const float dx = m_cursor.screenX - 0.5f;
    const float dy = m_cursor.screenY - 0.5f;
    const float d = std::sqrt(dx * dx + dy * dy);
    if (d > 0.5f) {
        m_cursor.screenX = 0.5f + dx * (0.5f / d);
        m_cursor.screenY = 0.5f + dy * (0.5f / d);
    }
}

void AimSelector::UpdateHover(uint32_t* previous)
{
    *previous = m_main.hovered ? m_main.entity : 0;
    for (const AimTargetEntry& entry : m_extras) {
        if (*previous == 0 && entry.hovered)
            *previous = entry.entity;
    }
    m_main.hovered = 0;
    for (AimTargetEntry& entry : m_extras)
        entry.hovered = 0;
    m_flags &= ~kExtraHovered;
    if (IsUnderCursor(m_main)) {
        m_main.hovered = 1;
        return;
    }
    for (AimTargetEntry& entry : m_extras) {
        if (IsUnderCursor(entry)) {
            entry.hovered = 1;
            m_flags |= kExtraHovered;
            return;
        }
    }
}

void AimSelector::UpdateAimTarget(bool hoverChanged)
{
    if ((m_flags & kLocked) != 0 && m_main.entity != 0 && m_aimPoint != m_main.point) {
        SetAimPoint(m_main.point);
        return;
    }
    if (hoverChanged) {
        const AimTargetEntry* hovered = m_main.hovered && m_main.entity != 0 ? &m_main : nullptr;
        for (const AimTargetEntry& entry : m_extras)
            hovered = hovered != nullptr ? hovered : (entry.hovered && entry.entity != 0 ? &entry : nullptr);
        if (hovered != nullptr)
            SetAimPoint(hovered->point);
    }
    if (m_main.hovered == 0 && (m_flags & (kLocked | kExtraHovered)) == 0) {
        MakeCursorTargetPoint();
        SetAimPoint(m_cursor.point);
    }
}

void AimSelector::MakeCursorTargetPoint()
{
    if (m_cursor.point == nullptr && g_targetPointManager != nullptr) {
        m_cursor.point = g_targetPointManager->Create();
        if (m_cursor.point != nullptr) {
            m_cursor.point->SetKind(TargetPoint::kFixed);
            m_cursor.point->SetRadius(0.0f);
        }
    }
    WorldPosition at;
    if (m_cursor.point != nullptr && GetCursorRayPoint(&at))
        m_cursor.point->SetWorldPosition(at);
}

bool AimSelector::GetCursorRayPoint(WorldPosition* out) const
{
    const Camera* camera = AimCamera();
    Vector3 origin, direction;
    if (camera == nullptr || !camera->ScreenRay(m_cursor.screenX, m_cursor.screenY, &origin, &direction))
        return false;
    WorldPosition character;
    float along = kRayDistance;
    if (g_aimSelectorWorld != nullptr && g_aimSelectorWorld->GetControlledPosition(&character))
        along += (character.GetAbsolutePosition() - origin).Dot(direction);
    *out = WorldPosition();
    out->local = origin + direction * along;
    return true;
}

void AimSelector::SetMainTarget(uint32_t entity)
{
    ClearMainTarget();
    m_main.entity = entity;
    m_main.kind = AimTargetEntry::kKindEntity;
    m_main.locator = 0;
    if (g_aimSelectorWorld != nullptr) {
        if (TargetPoint* point = g_aimSelectorWorld->GetFirstTargetPoint(entity)) {
            point->AddRef();
            m_main.point = point;
        }
    }
    ProjectEntry(m_main);
}

void AimSelector::ClearMainTarget()
{
    if (m_main.selected != 0)
        m_flags &= ~(kSelected | kSelectionLost);
    ReleaseEntryPoint(m_main);
    m_main = AimTargetEntry();
}

void AimSelector::AddTarget(uint32_t entity)
{
    for (const AimTargetEntry& entry : m_extras) {
        if (entry.entity == entity)
            return;
    }
    AimTargetEntry entry;
    entry.entity = entity;
    entry.kind = AimTargetEntry::kKindLocator;
    entry.locator = kExtraLocator;
    if (g_targetPointManager != nullptr) {
        entry.point = g_targetPointManager->Create();
        if (entry.point != nullptr) {
            entry.point->SetKind(TargetPoint::kLocator);
            entry.point->SetEntity(entity);
            entry.point->SetLocator(kExtraLocator);
            entry.point->Refresh();
        }
    }
    ProjectEntry(entry);
    m_extras.push_back(entry);
}

void AimSelector::RemoveTarget(uint32_t entity)
{
    for (auto it = m_extras.begin(); it != m_extras.end(); ++it) {
        if (it->entity != entity)
            continue;
        if (it->hovered != 0)
            m_flags &= ~kExtraHovered;
        if (it->selected != 0)
            m_flags &= ~(kSelected | kSelectionLost);
        ReleaseEntryPoint(*it);
        m_extras.erase(it);
        return;
    }
}

void AimSelector::ClearTargets()
{
    for (AimTargetEntry& entry : m_extras) {
        if (entry.selected != 0)
            m_flags &= ~(kSelected | kSelectionLost);
        ReleaseEntryPoint(entry);
    }
    m_extras.clear();
    m_flags &= ~kExtraHovered;
}

void AimSelector::SetSnapping(bool on)
{
    if (on) {
        m_flags |= kSnapping;
        return;
    }
    m_flags &= ~(kSnapping | kSelected | kSelectionLost);
    m_lostTimer = 0.0f;
    m_main.selected = 0;
    for (AimTargetEntry& entry : m_extras)
        entry.selected = 0;
    m_requestedId = 0;
}

void AimSelector::SetCursorInput(bool on)
{
    m_flags = on ? (m_flags | kCursorInput) & ~kLocked : (m_flags & ~kCursorInput);
}

void AimSelector::SetLocked(bool on)
{
    m_flags = on ? (m_flags | kLocked) & ~kCursorInput : (m_flags & ~kLocked);
}

void AimSelector::SetAimingAllowed(bool allowed)
{
    m_flags = allowed ? (m_flags | kAimingAllowed) : (m_flags & ~kAimingAllowed);
}

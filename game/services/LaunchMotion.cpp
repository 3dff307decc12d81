#include "game/services/LaunchMotion.h"

#include <cmath>

#include "entity/util/AngleMath.h"
#include "game/services/ActionMotionWorld.h"
#include "game/services/ServiceRows.h"

namespace {

// Words and bytes of a table 672 row.
constexpr uint32_t kLaunchDistanceWord = 1;
constexpr uint32_t kLaunchRisingTimeWord = 2;
constexpr uint32_t kLaunchHeightWord = 3;
constexpr uint32_t kLaunchVerticalTimeWord = 4;
constexpr uint32_t kLaunchEndGravityWord = 5;
constexpr uint32_t kLaunchSpeedWord = 6;
constexpr uint32_t kLaunchAccelerationWord = 7;
constexpr uint32_t kLaunchVerticalSpeedWord = 8;
constexpr uint32_t kLaunchGravityWord = 9;
constexpr uint32_t kLaunchTurnWord = 10;
constexpr uint32_t kLaunchVarianceWord = 11;
constexpr uint32_t kLaunchLandingWaitWord = 13;
constexpr uint32_t kLaunchSpeedCapWord = 14;
constexpr uint32_t kLaunchMaxDistanceWord = 15;
constexpr uint32_t kLaunchNoFacingByte = 76;
constexpr uint32_t kLaunchEndWhenGroundedByte = 77;
constexpr uint32_t kLaunchDistanceFromHeightByte = 78;
constexpr uint32_t kLaunchForwardByte = 79;
constexpr uint32_t kLaunchAbsoluteByte = 80;
constexpr uint32_t kLaunchCorrectByte = 81;
constexpr uint32_t kLaunchIgnoreScaleByte = 82;
constexpr uint32_t kLaunchIgnoreScaleHorizontalByte = 83;
constexpr uint32_t kLaunchGravityMode = 4;
constexpr float kLaunchDefaultRisingTime = 300.0f;

bool LaunchNonZero(float value)
{
    return std::fabs(value) > kGameplayEpsilon;
}

}  // namespace

LaunchMotion::LaunchMotion(const LaunchMotionRecord& record) : ActionMotionBase(record)
{
    m_row = FindServiceRow(kParameterTable, record.rowId);
    m_facing.curve = EasedValue::kLinear;
    m_facing.start = 0.0f;
    m_facing.end = 1.0f;
}

LaunchMotion::~LaunchMotion()
{
    if (ActionMotionWorld* world = GetActionMotionWorld()) {
        world->SetHeldInAir(Owner(), false);
        world->SetDownward(Owner(), false);
    }
}

float LaunchMotion::Vary(float value, float randomFactor) const
{
    if (m_parameters.randomVariance == 0)
        return value;
    const float variance = ServiceRowFloat(m_row, kLaunchVarianceWord);
    return ((variance * 2.0f * randomFactor - variance) / 100.0f + 1.0f) * value;
}

float LaunchMotion::Distance() const
{
    return ServiceRowByte(m_row, kLaunchDistanceFromHeightByte) != 0 ? m_parameters.heightOverride
                                                                     : ServiceRowFloat(m_row, kLaunchDistanceWord);
}

float LaunchMotion::Height() const
{
    return ServiceRowFloat(m_row, kLaunchHeightWord);
}

float LaunchMotion::VerticalSpeed() const
{
    const float time = ServiceRowFloat(m_row, kLaunchVerticalTimeWord);
    return time > 0.0f ? 2.0f * Height() / time : ServiceRowFloat(m_row, kLaunchVerticalSpeedWord);
}

float LaunchMotion::Gravity() const
{
    const float time = ServiceRowFloat(m_row, kLaunchVerticalTimeWord);
    return time > 0.0f ? -VerticalSpeed() / time : ServiceRowFloat(m_row, kLaunchGravityWord);
}

bool LaunchMotion::TravelsForward() const
{
    return ServiceRowByte(m_row, kLaunchForwardByte) != 0;
}

bool LaunchMotion::HasVerticalParameters() const
{
    return ServiceRowFloat(m_row, kLaunchVerticalTimeWord) > 0.0f || LaunchNonZero(ServiceRowFloat(m_row, kLaunchGravityWord)) ||
           LaunchNonZero(ServiceRowFloat(m_row, kLaunchEndGravityWord));
}

bool LaunchMotion::ControlsFacing() const
{
    return m_row != nullptr && ServiceRowByte(m_row, kLaunchNoFacingByte) == 0 && m_parameters.keepFacing == 0 &&
           (m_baseFlags & kMarked) == 0;
}

void LaunchMotion::Start()
{
    ActionMotionWorld* world = GetActionMotionWorld();
    if (m_parameters.rowId == 0 || m_row == nullptr || world == nullptr || !world->HasCharacter(Owner())) {
        Finish();
        return;
    }
    const uint32_t owner = Owner();
    const float random = m_parameters.randomVariance != 0 ? world->RandomUnit() : 0.0f;
    const float frame = world->FrameSeconds();

    // Horizontal travel.
    const float distance = Distance();
    const float risingTime = ServiceRowFloat(m_row, kLaunchRisingTimeWord);
    float speed = ServiceRowFloat(m_row, kLaunchSpeedWord);
    float acceleration = ServiceRowFloat(m_row, kLaunchAccelerationWord);
    if (risingTime > 0.0f) {
        speed = 2.0f * distance / risingTime;
        acceleration = -speed / risingTime;
    }
    m_initialSpeed = Vary(speed, random);
    m_acceleration = Vary(acceleration, random);
    m_speed = m_initialSpeed - m_acceleration * frame * 0.5f;
    m_risingTime = risingTime;
    if (m_risingTime <= 0.0f) {
        const bool sameSign = (m_initialSpeed > 0.0f) == (m_acceleration > 0.0f);
        m_risingTime = (std::fabs(m_initialSpeed) <= kGameplayEpsilon || sameSign)
                           ? kLaunchDefaultRisingTime
                           : std::fabs(m_acceleration / m_initialSpeed);
    }

    // Vertical arc.
    const bool ignoreScale = ServiceRowByte(m_row, kLaunchIgnoreScaleByte) != 0;
    const float w = VerticalSpeed();
    if (world->IsVerticalMotionEnabled(owner) || m_parameters.verticalLaunch != 0) {
        const float factor = ignoreScale ? 1.0f : world->GetGravityFactor(owner);
        const float g = Gravity();
        if (LaunchNonZero(g)) {
            if (g < 0.0f && m_parameters.verticalLaunch != 0) {
                world->SetDownward(owner, true);
                m_launchFlags |= kLaunchedDownward;
            }
            world->SetGravity(owner, Vary(g, random) * factor, kLaunchGravityMode);
        }
        float launchSpeed = w;
        if (!ignoreScale && m_parameters.strengthScale > 1.0f)
            launchSpeed = std::sqrt(m_parameters.strengthScale * factor) * w;
        if (LaunchNonZero(w)) {
            world->SetVerticalSpeed(owner, Vary(launchSpeed - frame * world->GetGravityValue(owner) * 0.5f, random));
            if (w > 0.0f) {
                world->SetCharacterFlags(owner, ActionMotionWorld::kFlagLaunched, true);
                if (!RejectsVerticalSpeed(w))
                    world->EnableMovementLock(owner);
            }
        }
    } else if (LaunchNonZero(w)) {
        world->SetVerticalSpeed(owner, 0.0f);
    }

    // Facing.
    m_startYaw = world->GetYaw(owner);
    if (ControlsFacing()) {
        m_targetYaw = m_parameters.facingYaw;
        m_facing.duration = ServiceRowFloat(m_row, kLaunchTurnWord);
        m_facing.elapsed = 0.0f;
        world->SetTargetYaw(owner, m_parameters.facingYaw);
    } else {
        m_targetYaw = m_startYaw;
        m_facing.duration = 0.0f;
        m_facing.elapsed = 0.0f;
    }

    m_maxDistance = m_parameters.distanceOverride > 0.0f ? m_parameters.distanceOverride
                                                         : ServiceRowFloat(m_row, kLaunchMaxDistanceWord);
    world->GetPosition(owner, &m_start);
    RunInitialAdvance(m_parameters.initialAdvance);
    m_phase = kRising;
}

void LaunchMotion::GetTravelDirection(Vector3* out) const
{
    ActionMotionWorld* world = GetActionMotionWorld();
    if (TravelsForward() && world != nullptr)
        world->GetFlatForward(Owner(), out);
    else
        DirectionFromYaw(out, m_parameters.travelYaw);
}

float LaunchMotion::EffectiveSpeed() const
{
    if ((m_launchFlags & kHorizontalOff) != 0)
        return 0.0f;
    if (m_parameters.strengthScale > 0.0f && ServiceRowByte(m_row, kLaunchIgnoreScaleHorizontalByte) == 0)
        return m_speed * m_parameters.strengthScale;
    return m_speed;
}

void LaunchMotion::CorrectDisplacement(Vector3* displacement) const
{
    ActionMotionWorld* world = GetActionMotionWorld();
    Vector3 reference;
    if (world == nullptr || !world->GetBodyReferencePoint(Owner(), &reference))
        return;
    // Both turned about the up axis by minus half the displacement's heading; a displacement
    // that then reaches deeper than the reference point is lengthened along itself by the
    // difference.
    const float angle = -0.5f * std::atan2(displacement->x, displacement->z);
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    const float displacementDepth = -s * displacement->x + c * displacement->z;
    const float referenceDepth = -s * reference.x + c * reference.z;
    if (displacementDepth > referenceDepth) {
        const float length = displacement->Length();
        Vector3::SetLength(displacement, length + (displacementDepth - referenceDepth));
    }
}

void LaunchMotion::BeginLandingWait()
{
    if (ActionMotionWorld* world = GetActionMotionWorld()) {
        world->SetHeldInAir(Owner(), true);
        world->SetDownward(Owner(), false);
        world->SetVerticalSpeed(Owner(), 0.0f);
    }
    m_phase = kLandingWait;
}

void LaunchMotion::Land()
{
    ActionMotionWorld* world = GetActionMotionWorld();
    if (world != nullptr) {
        world->SetHeldInAir(Owner(), false);
        if ((m_launchFlags & kLaunchedDownward) != 0)
            world->SetDownward(Owner(), true);
        const uint32_t mode = world->GetGravityMode(Owner());
        const bool keep = (m_baseFlags & kMarked) != 0 && mode != 0 && mode != kLaunchGravityMode;
        const float endGravity = ServiceRowFloat(m_row, kLaunchEndGravityWord);
        if (!keep && LaunchNonZero(endGravity))
            world->SetGravity(Owner(), world->GetGravityFactor(Owner()) * endGravity, kLaunchGravityMode);
    }
    m_phase = kLanded;
}

bool LaunchMotion::HasEnded() const
{
    ActionMotionWorld* world = GetActionMotionWorld();
    if (world == nullptr)
        return true;
    const bool grounded = !world->IsFalling(Owner()) && world->GetVerticalSpeed(Owner()) <= 0.0f;
    if (ServiceRowByte(m_row, kLaunchEndWhenGroundedByte) != 0 && grounded)
        return true;
    if (m_maxDistance > 0.0f) {
        if (TravelsForward() && m_travelled > m_maxDistance)
            return true;
        WorldPosition now;
        if (world->GetPosition(Owner(), &now)) {
            Vector3 moved;
            WorldPosition::Difference(&moved, m_start, now);
            if (Vector3::LengthXZ(moved) >= m_maxDistance)
                return true;
        }
    }
    const bool turnDone = m_facing.duration <= 0.0f || m_facing.elapsed >= m_facing.duration;
    return ((m_launchFlags & kHorizontalOff) != 0 || m_elapsed >= m_risingTime) && grounded && turnDone;
}

void LaunchMotion::Update(const DeltaTimer& timer)
{
    if ((m_launchFlags & kStopRequested) != 0 && (m_launchFlags & kFinished) == 0) {
        Finish();
        return;
    }
    ActionMotionWorld* world = GetActionMotionWorld();
    if (m_row == nullptr || world == nullptr || !world->HasCharacter(Owner()))
        return;
    const float dt = TickSeconds(timer);
    const uint32_t owner = Owner();
    if (m_phase == kRising) {
        const bool airborne = (world->GetCharacterFlags(owner) & ActionMotionWorld::kFlagAirborne) != 0;
        if (world->IsVerticalMotionEnabled(owner) && airborne && world->GetVerticalSpeed(owner) <= 0.0f) {
            if (ServiceRowFloat(m_row, kLaunchLandingWaitWord) > 0.0f)
                BeginLandingWait();
            else
                Land();
        }
    } else if (m_phase == kLandingWait) {
        m_landingWait += dt;
        if (m_landingWait >= ServiceRowFloat(m_row, kLaunchLandingWaitWord))
            Land();
    }

    // The speed slows toward 0 but never turns against the initial direction.
    const float before = m_speed;
    m_speed += m_acceleration * dt;
    if ((m_initialSpeed > 0.0f && m_speed < 0.0f) || (m_initialSpeed < 0.0f && m_speed > 0.0f) ||
        (m_initialSpeed == 0.0f && before * m_speed < 0.0f))
        m_speed = 0.0f;
    const float cap = ServiceRowFloat(m_row, kLaunchSpeedCapWord);
    if (cap > 0.0f && m_speed > cap)
        m_speed = cap;

    Vector3 direction;
    GetTravelDirection(&direction);
    m_displacement = direction * (EffectiveSpeed() * dt);
    if (ServiceRowByte(m_row, kLaunchCorrectByte) != 0 && m_displacement.LengthSquared() > 0.0f)
        CorrectDisplacement(&m_displacement);
    if (TravelsForward())
        m_travelled += Vector3::LengthXZ(m_displacement);
    if (m_facing.elapsed < m_facing.duration)
        m_facing.elapsed += dt;
    m_elapsed += dt;
    if (HasEnded())
        RequestStop();
}

float LaunchMotion::GetFacingYaw() const
{
    return InterpolateYaw(m_targetYaw, m_startYaw, m_facing.Evaluate());
}

bool LaunchMotion::UsesAbsolutePosition() const
{
    ActionMotionWorld* world = GetActionMotionWorld();
    float threshold = 0.0f;
    if (world == nullptr || ServiceRowByte(m_row, kLaunchAbsoluteByte) == 0 || !world->IsInMoveModeTwo(Owner(), &threshold))
        return false;
    return m_displacement.Length() >= 10.0f * 0.9f * threshold;
}

bool LaunchMotion::IsInCustomFall() const
{
    ActionMotionWorld* world = GetActionMotionWorld();
    return world != nullptr && HasVerticalParameters() && world->GetGravityMode(Owner()) == kLaunchGravityMode;
}

void LaunchMotion::Finish()
{
    if ((m_launchFlags & kFinished) != 0)
        return;
    m_launchFlags |= kFinished;
    m_launchFlags &= ~kLaunchedDownward;
    NotifyFinished();
    ActionMotionWorld* world = GetActionMotionWorld();
    if (m_row == nullptr || world == nullptr)
        return;
    const uint32_t owner = Owner();
    m_facing.elapsed = m_facing.duration;
    if (IsInCustomFall())
        world->RestoreGravity(owner);
    if (HasVerticalParameters() && (world->GetCharacterFlags(owner) & ActionMotionWorld::kFlagDirectVertical) != 0 &&
        world->GetVerticalSpeed(owner) > 0.0f)
        world->SetVerticalSpeed(owner, 0.0f);
    world->SetDownward(owner, false);
    world->SetHeldInAir(owner, false);
    world->SetCharacterFlags(owner, ActionMotionWorld::kFlagLaunched, false);
}

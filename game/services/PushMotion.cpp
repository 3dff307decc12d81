#include "game/services/PushMotion.h"

#include <cmath>

#include "entity/util/AngleMath.h"
#include "game/services/ActionMotionWorld.h"

namespace {

constexpr uint32_t kActionGravityMode = 4;
constexpr float kSnapHeight = 1.0f;

}  // namespace

PushMotion::PushMotion(const ActionMotionDescription& description)
    : m_owner(description.owner),
      m_initialSpeed(description.initialSpeed),
      m_verticalSpeed(description.verticalSpeed),
      m_travelYaw(description.travelYaw),
      m_timeLimit(description.timeLimit),
      m_initialAdvance(description.initialAdvance),
      m_stickToGround(description.stickToGround)
{
    m_parameters.owner = description.owner;
    m_parameters.verticalLaunch = 1;
}

void PushMotion::GetTravelDirection(Vector3* out) const
{
    DirectionFromYaw(out, m_yaw);
}

void PushMotion::Start()
{
    ActionMotionWorld* world = GetActionMotionWorld();
    if (world == nullptr || !world->HasCharacter(m_owner)) {
        Finish();
        return;
    }
    m_yaw = m_travelYaw;
    m_speed = m_initialSpeed;
    if (std::fabs(m_gravity) > kGameplayEpsilon) {
        world->SetGravity(m_owner, m_gravity, kActionGravityMode);
        if (m_gravity < 0.0f)
            world->SetDownward(m_owner, true);
    }
    if (std::fabs(m_verticalSpeed) > kGameplayEpsilon)
        world->SetVerticalSpeed(m_owner, m_verticalSpeed);
    RunInitialAdvance(m_initialAdvance);
}

void PushMotion::Update(const DeltaTimer& timer)
{
    ActionMotionWorld* world = GetActionMotionWorld();
    if (world == nullptr || !world->HasCharacter(m_owner) || !world->HasBody(m_owner))
        return;
    const float dt = TickSeconds(timer);
    m_speed += m_acceleration * dt;
    if (m_acceleration < 0.0f && m_speed < 0.0f)
        m_speed = 0.0f;
    Vector3 direction;
    DirectionFromYaw(&direction, m_yaw);
    m_displacement = direction * (m_speed * dt);
    float f = 0.0f, v = 0.0f, c = 0.0f;
    if (m_stickToGround != 0 && world->GetGroundSnapValues(m_owner, &f, &v, &c) && f * v > 0.0f && f * v > f * c) {
        const float height = world->GetHeightAboveGround(m_owner);
        if (height < kSnapHeight)
            m_displacement.y -= height;
    }
    bool limitReached = false;
    if (m_timeLimit > 0.0f) {
        m_elapsed += dt;
        if (m_elapsed >= m_timeLimit) {
            // Only the part of the step inside the limit moves the character.
            m_displacement = m_displacement - direction * ((m_elapsed - m_timeLimit) * m_speed);
            world->SetVerticalSpeed(m_owner, 0.0f);
            limitReached = true;
        }
    }
    const bool stopped = m_speed <= 0.0f && !world->IsFalling(m_owner) && world->GetVerticalSpeed(m_owner) <= 0.0f;
    if (stopped || limitReached)
        Finish();
}

void PushMotion::Finish()
{
    m_finished = 1;
    ActionMotionWorld* world = GetActionMotionWorld();
    if (world != nullptr && std::fabs(m_gravity) >= kGameplayEpsilon) {
        world->RestoreGravity(m_owner);
        world->SetDownward(m_owner, false);
    }
    NotifyFinished();
}

#pragma once
// The bare native world the kit's benchmarks measure against, set up as a kit world is.
#include <btBulletDynamicsCommon.h>

namespace kit_bench {

// Gravity and the kit's solver settings, so the two worlds solve the same problem.
inline void MatchKitWorld(btDiscreteDynamicsWorld& world)
{
    world.setGravity(btVector3(0, -9.81f, 0));
    world.getSolverInfo().m_numIterations = 8;
    world.getSolverInfo().m_tau = 0.9f;
    world.getSolverInfo().m_damping = 1.1f;
}

}  // namespace kit_bench

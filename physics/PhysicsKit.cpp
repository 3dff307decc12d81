#include "physics/PhysicsKit.h"

bool PhysicsKit::Initialize(PhysicsModule*)
{
    return true;
}

void PhysicsKit::Shutdown()
{
}

// torvale_physics_scenario: runs the physics scenario and prints its cases.
#include "tools/physicsscenario/PhysicsScenario.h"

int main()
{
    return RunPhysicsScenario(stdout);
}

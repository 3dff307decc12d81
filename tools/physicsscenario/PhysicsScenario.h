#pragma once
// The physics scenario: a scene of 10,000 static boxes on a grid, 2,000 dynamic boxes resting on
// them and a 256 x 256 height field, made through a body interface of the collision query
// manager, and the queries and body operations whose edge cases it prints, each with whether it
// held. Headless: it starts the physics worlds itself and needs no window or content.
#include <cstdio>

// Prints to `out`; 0 when every case held, 1 otherwise.
int RunPhysicsScenario(FILE* out);

#include "gameplay/LeaderMovementParameters.h"

LeaderMovementParameters* g_leaderMovementParameters = nullptr;

LeaderMovementParameters::~LeaderMovementParameters()
{
    g_leaderMovementParameters = nullptr;
}

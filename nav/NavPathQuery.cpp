#include "nav/NavPathQuery.h"

#include "nav/NavigationSystem.h"

void NavPathQuery::Run(const WorldPosition&, const WorldPosition&, const NavigationAgentComponent*)
{
    reachable = false;
    state = g_navigationSystem != nullptr ? kFinished : kFailed;
}

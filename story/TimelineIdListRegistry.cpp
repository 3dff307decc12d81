#include "story/TimelineIdListRegistry.h"

TimelineIdListRegistry* g_timelineIdListRegistry = nullptr;

TimelineIdListRegistry::~TimelineIdListRegistry()
{
    g_timelineIdListRegistry = nullptr;
}

#include "story/TimelineTypeContext.h"

TimelineTypeContext* g_characterTimelineContext = nullptr;
TimelineTypeContext* g_characterEffectTimelineContext = nullptr;
TimelineTypeContext* g_eventTimelineContext = nullptr;

TimelineTypeContext::~TimelineTypeContext()
{
    for (TimelineTypeContext** global :
         {&g_characterTimelineContext, &g_characterEffectTimelineContext, &g_eventTimelineContext}) {
        if (*global == this) {
            *global = nullptr;
        }
    }
}

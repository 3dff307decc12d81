#include "story/EventClipFactory.h"

#include "story/TimelineTypeContext.h"

EventClipFactory* g_eventClipFactory = nullptr;

EventClipFactory::~EventClipFactory()
{
    g_eventClipFactory = nullptr;
}

bool EventClipFactory::Initialize()
{
    if (g_eventTimelineContext != nullptr) {
        g_eventTimelineContext->Attach(this, this);
    }
    return true;
}

void EventClipFactory::Shutdown()
{
    if (g_eventTimelineContext != nullptr) {
        g_eventTimelineContext->Detach();
    }
}

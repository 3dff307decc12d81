#include "story/EventActionSystem.h"

EventActionSystem* g_eventActionSystem = nullptr;

EventActionSystem::~EventActionSystem()
{
    g_eventActionSystem = nullptr;
}

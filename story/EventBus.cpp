#include "story/EventBus.h"

EventBus* g_eventBus = nullptr;

EventBus::~EventBus()
{
    g_eventBus = nullptr;
}

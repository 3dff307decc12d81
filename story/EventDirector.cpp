#include "story/EventDirector.h"

EventDirector* g_eventDirector = nullptr;

EventDirector::~EventDirector()
{
    g_eventDirector = nullptr;
}

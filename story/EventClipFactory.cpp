#include "story/EventClipFactory.h"

EventClipFactory* g_eventClipFactory = nullptr;

EventClipFactory::~EventClipFactory()
{
    g_eventClipFactory = nullptr;
}

#include "story/TalkInstanceSystem.h"

TalkInstanceSystem* g_talkInstanceSystem = nullptr;

TalkInstanceSystem::~TalkInstanceSystem()
{
    g_talkInstanceSystem = nullptr;
}

#include "story/TalkManager.h"

TalkManager* g_talkManager = nullptr;

TalkManager::~TalkManager()
{
    g_talkManager = nullptr;
}

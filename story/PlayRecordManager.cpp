#include "story/PlayRecordManager.h"

PlayRecordManager* g_playRecordManager = nullptr;

PlayRecordManager::~PlayRecordManager()
{
    g_playRecordManager = nullptr;
}

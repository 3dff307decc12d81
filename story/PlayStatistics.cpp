#include "story/PlayStatistics.h"

PlayStatistics* g_playStatistics = nullptr;

PlayStatistics::~PlayStatistics()
{
    g_playStatistics = nullptr;
}

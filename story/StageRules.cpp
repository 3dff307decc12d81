#include "story/StageRules.h"

StageRules* g_stageRules = nullptr;

StageRules::~StageRules()
{
    g_stageRules = nullptr;
}

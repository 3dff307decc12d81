#include "story/ProgressConditionListener.h"

ProgressConditionListener* g_progressConditionListener = nullptr;

ProgressConditionListener::~ProgressConditionListener()
{
    g_progressConditionListener = nullptr;
}

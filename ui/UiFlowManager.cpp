#include "ui/UiFlowManager.h"

UiFlowManager* g_uiFlowManager = nullptr;

UiFlowManager::~UiFlowManager()
{
    g_uiFlowManager = nullptr;
}

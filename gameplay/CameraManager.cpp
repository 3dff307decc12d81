#include "gameplay/CameraManager.h"

CameraManager* g_cameraManager = nullptr;

CameraManager::~CameraManager()
{
    g_cameraManager = nullptr;
}

CameraManager* CameraManager::GetInstance()
{
    return g_cameraManager;
}

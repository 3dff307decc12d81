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

Camera* CameraManager::FindCamera(uint32_t index)
{
    return index < kCameraCount && m_inUse[index] ? &m_cameras[index] : nullptr;
}

void CameraManager::SetCameraInUse(uint32_t index, bool inUse)
{
    if (index < kCameraCount)
        m_inUse[index] = inUse;
}

#include "gameplay/PlayerController.h"

PlayerController* g_playerController = nullptr;

PlayerController::~PlayerController()
{
    g_playerController = nullptr;
}

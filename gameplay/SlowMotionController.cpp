#include "gameplay/SlowMotionController.h"

SlowMotionController* g_slowMotionController = nullptr;

SlowMotionController::~SlowMotionController()
{
    g_slowMotionController = nullptr;
}

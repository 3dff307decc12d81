#include "game/app/BlockingTaskGate.h"

#include "game/loop/GameFrameClock.h"
#include "ui/UiFlowManager.h"

BlockingTaskGate* g_blockingTaskGate = nullptr;

BlockingTaskGate::~BlockingTaskGate()
{
    g_blockingTaskGate = nullptr;
}

bool BlockingTaskGate::Start(const BlockingTaskHandler& handler)
{
    // A task that is done already needs no gate.
    if (handler.IsFinished()) {
        return false;
    }
    if (m_handler.IsSet()) {
        return false;
    }
    m_handler = handler;
    if (m_blocking == 0) {
        m_blocking = 1;
        BeginBlocking();
    }
    return true;
}

void BlockingTaskGate::BeginBlocking()
{
    // The requested state is applied at the frame's clock step, so the hold starts with the next
    // frame's held phases rather than in the middle of this one.
    if (g_gameFrameClock != nullptr) {
        g_gameFrameClock->requested.SetHoldFlag(kHoldFlag);
    }
    if (g_uiFlowManager != nullptr) {
        g_uiFlowManager->SetBlocking(true);
    }
}

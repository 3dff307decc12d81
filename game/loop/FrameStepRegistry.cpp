#include "game/loop/FrameStepRegistry.h"

#include <cstddef>

namespace {

FrameDelegate g_registered[static_cast<size_t>(FrameStep::kCount)];

void StandInPlain(DeltaTimer&) {}
void StandInFunction(void*, DeltaTimer&) {}

// The object stand-in targets point at.
struct StandInSystem {
    void Run(DeltaTimer&) {}
};
StandInSystem g_standInSystem;

bool InRange(FrameStep step) { return static_cast<size_t>(step) < static_cast<size_t>(FrameStep::kCount); }

}  // namespace

bool RegisterFrameStep(FrameStep step, const FrameDelegate& delegate)
{
    if (!InRange(step) || !delegate.IsBound()) {
        return false;
    }
    g_registered[static_cast<size_t>(step)] = delegate;
    return true;
}

void UnregisterFrameStep(FrameStep step)
{
    if (InRange(step)) {
        g_registered[static_cast<size_t>(step)].Clear();
    }
}

void ClearFrameStepRegistrations()
{
    for (FrameDelegate& delegate : g_registered) {
        delegate.Clear();
    }
}

const FrameDelegate* FindFrameStep(FrameStep step)
{
    if (!InRange(step) || !g_registered[static_cast<size_t>(step)].IsBound()) {
        return nullptr;
    }
    return &g_registered[static_cast<size_t>(step)];
}

FrameDelegate StandInFrameStep(DelegateForm form)
{
    FrameDelegate delegate;
    switch (form) {
    case DelegateForm::kPlain:
        delegate.BindPlain(&StandInPlain);
        break;
    case DelegateForm::kObjectFunction:
        delegate.BindObjectFunction(&g_standInSystem, &StandInFunction);
        break;
    case DelegateForm::kMember:
    case DelegateForm::kNone:
        delegate.BindMember<StandInSystem, &StandInSystem::Run>(&g_standInSystem);
        break;
    }
    return delegate;
}

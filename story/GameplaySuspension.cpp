#include "story/GameplaySuspension.h"

namespace {

GameplaySuspension g_suspension;

}  // namespace

void SetGameplaySuspended(const GameplaySuspension& request) { g_suspension = request; }

GameplaySuspension GetGameplaySuspension() { return g_suspension; }

#pragma once
// The handle of the character the player controls; empty without a player controller, a handle
// registry or a live controlled entity. Main thread.
#include "entity/core/EntityHandleRef.h"

EntityHandleRef AcquireControlledCharacter();

#pragma once
// UiFrameUpdate: the UI's frame update, run by the game loop exactly once per frame with the
// frame's scaled seconds (after the entity anchor has moved, when one is active). The UI screens
// join it as they come to exist; until then it advances the UI start-up object's frame count and
// UI time. Main thread.

// Does nothing without the UI start-up object.
void UiFrameUpdate(float seconds);

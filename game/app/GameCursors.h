#pragma once
// The game's own cursor pictures, put into the first two of the input system's 17 cursor
// slots when the game starts. Main thread only.

// Stores cursor 103 (the pointer) in slot 0 and cursor 106 (the busy pointer) in slot 1 of the
// main window's cursor state, then shows slot 0. Stops at once when a slot is already filled.
void LoadGameCursors();

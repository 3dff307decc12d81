#pragma once
// The source codes of the input bindings: which pad button bit, chord or mouse button a code
// reads. Internal to the input actions.
#include <cstdint>

// The pad button bit of a plain button code (9-18, 21-24, 46), or 0.
uint32_t ButtonBit(uint32_t code);
// The base code of a layer variant (25-36, 44, 45, 47, 48), or 0.
uint32_t LayerBaseCode(uint32_t code);
// The pad button bit that stands for `code` in the raw snapshot: layer variants by their base,
// the triggers by their digital bits; 0 for codes that count only through their binding.
uint32_t RawButtonBit(uint32_t code);
// The two pad buttons of chord `chord` (0..6, codes 37..43).
void ChordButtons(uint32_t chord, uint32_t* a, uint32_t* b);
// The mouse button bit of a key source code 160..164, or 0.
uint32_t MouseSourceBit(uint32_t code);

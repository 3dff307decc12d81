#pragma once
// XorShift128: the gameplay random state, four 32-bit words stepped by the published
// xorshift128 generator. One shared instance (GetSharedRandomState) serves every thread; its
// draws take a lock, so two threads drawing at once each get a whole step (which thread gets
// which word is not defined). Other instances belong to one object and are not locked.
#include <cstdint>

struct XorShift128 {
    uint32_t w0;
    uint32_t w1;
    uint32_t w2;
    uint32_t w3;

    // The start of an object's own sequence.
    static constexpr XorShift128 ObjectSeed() { return {9970095u, 0x8801u, 0x68000ACEu, 0x98D0u}; }
};

// The one shared state: made on first use with w0 = the calendar time in whole seconds (low 32
// bits), never reseeded, never destroyed.
XorShift128* GetSharedRandomState();

uint32_t NextRandomWord(XorShift128& state);
// A float in [0, 1): 23 random mantissa bits; never 1.
float RandomUnit(XorShift128& state);
// A float in [low, high).
float RandomBetween(XorShift128& state, float low, float high);
// An integer in [0, n) from one word: (n * word) >> 32; 0 for n = 0.
uint32_t RandomIndex(XorShift128& state, uint32_t n);

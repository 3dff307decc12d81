#pragma once
// The default words of a draw's state block and the words derived from them. The depth-stencil
// word: bits 0-4 depth test, depth write and comparison; bits 26-28 the front stencil
// comparison; bits 48-55 and 56-63 the stencil read and write masks.
#include <cstdint>

// Depth test, depth write and stencil off; front stencil comparison "always"; both masks 0xFF.
constexpr uint64_t kDefaultDepthStencilWord = 0xFFFF00001C000000ull;

// `word` with depth test and write off and the comparison less-equal: bits 0-12 and 32 cleared,
// 0xC put into bits 0-4.
constexpr uint64_t DepthOffDepthStencilWord(uint64_t word)
{
    return (word & ~(0x1FFFull | (1ull << 32))) | 0xCull;
}

// The word the built-in passes and the state reset start from.
constexpr uint64_t kDepthOffDepthStencilWord = DepthOffDepthStencilWord(kDefaultDepthStencilWord);

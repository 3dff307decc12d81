#pragma once
// A hint to the processor that the thread is in a spin-wait loop: it eases the pipeline and
// gives way to a sibling hardware thread.

namespace host {

inline void PauseProcessor()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

}  // namespace host

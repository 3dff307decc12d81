#pragma once
// The machine's display configuration as the device layer reads it: for now the primary
// display's vertical refresh in whole hertz, as the desktop reports it (0 or 1 mean the
// hardware default). Taken from SDL's first display when video is up; tests set their own value.
// Not thread-safe: set up and read on the main thread.
#include <cstdint>

namespace host::gpu {

uint32_t GetDesktopVerticalRefresh();
// A value for tests; kUseDesktop returns to the machine's answer.
constexpr uint32_t kUseDesktop = UINT32_MAX;
void SetDesktopVerticalRefresh(uint32_t hertz);

}  // namespace host::gpu

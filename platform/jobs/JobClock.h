#pragma once
// The clock that times job runs: counter units (100 ns, as host::ReadCounter) read from the
// processor's time-stamp counter once it has been calibrated against the host counter. Reading
// the host counter costs a clock query each time, which would be a large share of a short job;
// the time-stamp counter is one instruction. Without an invariant time-stamp counter, before
// calibration, or while a test clock is installed, the host counter is read instead.
#include <cstdint>

// Measures the time-stamp counter against the host counter (about 2 ms, once per process; later
// calls return at once). The pools call it when they start.
void CalibrateJobClock();
// Counter units; only differences of two readings mean anything.
int64_t ReadJobClock();

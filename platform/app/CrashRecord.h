#pragma once
// CrashRecord: what the crash handler keeps about one crashing thread, in static memory so that
// it is part of any dump of the process. 256 records, handed out in the order of first crash;
// a thread that crashes again reuses and resets its own. The exception blocks are filled by the
// crash handler with signal-safe appends only; the report sections are ReportText areas that
// the system report and the game's report hook fill; the data block area holds the game's
// copies of saved state.
#include "platform/core/ReportDataArea.h"
#include "platform/core/ReportText.h"

#include <cstddef>
#include <cstdint>

// A small fixed text of the record (signal-safe appends: see CrashHandler.cpp).
template <size_t N>
struct CrashTextBlock {
    static constexpr size_t kCapacity = N;
    char text[N] = {};
    uint32_t length = 0;
    void Clear()
    {
        text[0] = '\0';
        length = 0;
    }
};

struct CrashRecord {
    CrashTextBlock<64> exceptionName;
    CrashTextBlock<1000> codeAndMessage;
    ReportText gameSections[3];
    ReportText gpuDevice;
    char errorLogs[4096] = {};
    CrashTextBlock<128> buildJobName;
    CrashTextBlock<32> buildNumber;
    CrashTextBlock<256> buildAddress;
    CrashTextBlock<2048> memory;
    CrashTextBlock<1024> buildAndSystem;
    CrashTextBlock<256> featureSwitches;
    CrashTextBlock<2048> gameExtra;
    CrashTextBlock<128> gameExtraShort;
    ReportDataArea dataBlocks;
    uint32_t state = 0;
};

// The calling thread's record: its own, or the next free one; null once all 256 are taken.
// Signal-safe.
CrashRecord* AcquireCrashRecord();

#pragma once
// The system report of a crash: the memory, build and system, and feature-switch blocks of a
// CrashRecord. Written on the crashing thread inside the signal handler, so everything here is
// signal-safe: fixed buffers, /proc read with read(2), numbers formatted by hand, texts that
// cannot be read safely (computer and user name) prepared at installation.
#include "platform/app/CrashRecord.h"

#include <cstdint>

class FeatureSwitchList;
class PlatformApplication;

// What the build and system block prints besides the prepared names.
struct CrashSystemFacts {
    uint32_t physicalCores = 0;
    uint32_t logicalProcessors = 0;
    uint32_t anyCores = 0;
    uint32_t performanceCores = 0;
    uint32_t efficiencyCores = 0;
    uint32_t osKind = 2;
    bool memorySavingMode = false;
    bool onSteamDeck = false;
    bool storageThreadRuns = false;
    bool alwaysFileCacheClear = false;
    bool fileCacheClear = false;
};

// Reads the computer and user names (at installation of the crash handler).
void PrepareCrashSystemReport();
// "PageFile", "PhysicalMemory" and "CommitMemory" lines, sizes in MiB with two decimals.
void WriteCrashMemoryBlock(CrashTextBlock<2048>& block);
void WriteCrashSystemBlock(CrashTextBlock<1024>& block, const CrashSystemFacts& facts);
// " <name> => enable" or " <name> => disable" per switch.
void WriteCrashFeatureBlock(CrashTextBlock<256>& block, const FeatureSwitchList& switches);
// The three blocks for the running application, and the GPU device's section.
void WriteCrashSystemReport(const PlatformApplication& application, CrashRecord& record);

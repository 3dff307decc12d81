#pragma once
// Machine profiles of the software GPU that make the device's start-up answer as a real machine
// would: a card that is not supported, or a driver on the vendor's outdated list. Each test that
// edits the profile restores the machine's own afterwards (host::gpu::ResetSystemProfile).
#include "gpu/GpuAdapters.h"
#include "host/gpu/SystemProfile.h"

// Only a software adapter: the start-up refuses with the card-not-supported code.
inline void UseMachineWithoutSupportedCard()
{
    host::gpu::AdapterProfile software;
    software.description = "Software adapter";
    software.softwareAdapter = true;
    host::gpu::EditSystemProfile().adapters = {software};
}

// An NVIDIA card with driver 560.70: the start-up succeeds with the outdated-driver result.
inline void UseMachineWithOutdatedDriver()
{
    host::gpu::AdapterProfile card;
    card.description = "Discrete";
    card.vendorId = kVendorNvidia;
    card.luid = 0x42;
    host::gpu::SystemProfile& system = host::gpu::EditSystemProfile();
    system.adapters = {card};
    system.nvidia.driverVersion = 56070;
    host::gpu::NvidiaDriverProfile::LogicalGpu gpu;
    gpu.adapterLuid = card.luid;
    system.nvidia.logicalGpus = {gpu};
}

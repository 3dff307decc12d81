#pragma once
// RendererSettings: the start-up settings record Renderer::Initialize receives. The graphics
// module fills it with these defaults and lets the game adjust it (ConfigureRenderer) first.
#include <cstdint>

#include "data/resource/ResourceFactory.h"

struct RendererSettings {
    uint32_t shadowValueA = 1024;
    uint32_t shadowValueB = 2048;
    uint32_t shadowValueC = 8;
    uint16_t shadowValueD = 128;
    uint16_t shadowValueE = 32;
    uint32_t workerCount = 0;  // W, the general pool's workers
    uint32_t itemCapacity = 0x20000;
    uint32_t topCellSize = 512;
    uint32_t cellLevels = 5;
    uint32_t regionCapacity = 1024;
    uint32_t cellCapacity = 6144;
    uint32_t bucketCapacity = 6144;
    uint32_t occlusionWords[2] = {};
    uint32_t renderObjectCapacity = 0x20000;
    // The "mdl" kind's factory; empty: the model resource's own.
    ResourceFactory modelFactory;
    uint64_t streamingBudgets[6] = {0x20000000, 0xC0000000, 0x80000000, 0x4000000, 0x20000000, 0x10000000};
};

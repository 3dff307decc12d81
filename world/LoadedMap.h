#pragma once
// LoadedMap: one map the map manager has loaded (or is about to switch to): the world index its
// layer stands for and its map row. Owned by whoever loads the map; the map manager only points
// at it. Main thread.
#include <cstdint>

struct DataRow;

struct LoadedMap {
    uint8_t worldIndex = 0;
    const DataRow* mapRow = nullptr;
};

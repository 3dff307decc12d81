#pragma once
// BindlessDescriptorTable: the table of view slots shaders index directly. Owned by the GPU
// device, made at start-up and shut down with it. For now it keeps only its start-up state and
// the number of updates; slots are not handed out yet. Main thread.
#include <cstdint>

class BindlessDescriptorTable {
public:
    // Creates the table; slot 0 stays reserved.
    bool Initialize();
    // Once per rendered frame.
    void Update();
    void Shutdown();

    bool IsInitialized() const { return m_initialized; }
    uint64_t Updates() const { return m_updates; }

private:
    bool m_initialized = false;
    uint64_t m_updates = 0;
};

#pragma once
// UploadBufferManager: the device's pages of upload memory and the copies recorded from them
// into GPU resources. Owned by the GPU device, created with the native device and released with
// it. For now it holds only what start-up, the frame cycle and the state report call: the copy
// recording itself is not built yet. Main thread.
#include <cstdint>

struct ReportText;

class UploadBufferManager {
public:
    // Creates the allocators, lists and fences the manager works with; false on the first failure.
    bool Initialize();
    // The frame's upload submissions, at the device's frame begin and end.
    void SubmitBeginFrame();
    void SubmitEndFrame();
    // Appends the manager's lines to the device section of a diagnostic report.
    void DumpState(ReportText& report) const;

    bool IsInitialized() const { return m_initialized; }
    uint64_t SubmittedFrames() const { return m_submittedFrames; }

private:
    bool m_initialized = false;
    bool m_inFrame = false;
    uint64_t m_submittedFrames = 0;
};

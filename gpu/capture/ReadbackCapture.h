#pragma once
// ReadbackCapture: where the bytes of one GPU read-back go once the GPU has written them, and the
// file they end up in. Complete runs on the device's background job pool: it takes the read-back
// (copied or converted into the capture), opens the file, writes it, and gives the request's
// result (0, or the codes of CaptureResults.h). A failed write leaves no file behind. One thread
// at a time; owned by the render worker's pending read-back.
#include "platform/core/Result.h"
#include "platform/image/CpuImage.h"

#include <cstddef>
#include <cstdint>
#include <string>

class FileReader;

class ReadbackCapture {
public:
    virtual ~ReadbackCapture() = default;

    // `readback` holds what the GPU wrote (null data when it could not be read).
    Result Complete(const CpuImageReadback& readback);

    void SetPath(const char* path) { m_path = path != nullptr ? path : ""; }
    const std::string& Path() const { return m_path; }

protected:
    // Copies or converts the read-back into the capture; false when it cannot.
    virtual bool Take(const CpuImageReadback& readback) = 0;
    // Writes the capture into the open file; false on any failed write.
    virtual bool WriteTo(FileReader& file) = 0;

private:
    std::string m_path;
};

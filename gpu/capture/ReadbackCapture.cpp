#include "gpu/capture/ReadbackCapture.h"

#include "data/storage/FileReader.h"
#include "data/storage/StorageSystem.h"
#include "gpu/capture/CaptureResults.h"

namespace {

Result ReportCaptureFailure(Result code)
{
    return ReportResult("ReadbackCapture::Complete", nullptr, code, kLevelError);
}

} // namespace

Result ReadbackCapture::Complete(const CpuImageReadback& readback)
{
    if (readback.data == nullptr || !Take(readback))
        return ReportCaptureFailure(kResultCaptureFailed);
    FileReader* file = nullptr;
    if (Failed(CreateFileReader(&file)))
        return ReportCaptureFailure(kResultCaptureNoMemory);
    if (Failed(file->Open(m_path.c_str(), StorageOpenMode::Write))) {
        DestroyFileReader(file);
        return ReportCaptureFailure(kResultCaptureFileNotOpened);
    }
    const bool written = WriteTo(*file);
    const Result closed = file->Close();
    DestroyFileReader(file);
    if (written && Succeeded(closed))
        return kResultOk;
    // No partial file stays behind.
    if (FileExists(m_path.c_str())) {
        if (const Result removed = DeleteFileByPath(m_path.c_str()); Failed(removed))
            ReportCaptureFailure(removed);
    }
    return ReportCaptureFailure(kResultCaptureWriteFailed);
}

#include "platform/image/ImageWriterFactory.h"

#include "platform/image/BmpImageWriter.h"
#include "platform/image/JpegImageWriter.h"
#include "platform/image/JxlImageWriter.h"
#include "platform/image/JxrImageWriter.h"
#include "platform/image/PngCodec.h"
#include "platform/image/PngImageWriter.h"

#include <new>

Result CreateImageWriter(uint32_t format, uint8_t quality, std::unique_ptr<CpuImage>* writer)
{
    writer->reset();
    switch (format) {
    case 0: writer->reset(new (std::nothrow) BmpImageWriter()); break;
    case 1: writer->reset(new (std::nothrow) JpegImageWriter()); break;
    case 2: writer->reset(new (std::nothrow) PngImageWriter()); break;
    case 3: return kResultOk;
    case 5: writer->reset(new (std::nothrow) JxrImageWriter()); break;
    case 6: {
        std::unique_ptr<JxlImageWriter> jxl = JxlImageWriter::Create(quality);
        if (jxl == nullptr) {
            return kResultImageWriterUnavailable;
        }
        *writer = std::move(jxl);
        return kResultOk;
    }
    default: return kResultImageFormatUnknown;
    }
    if (*writer == nullptr) {
        return kResultPngOutOfMemory;
    }
    (*writer)->SetQuality(quality);
    return kResultOk;
}

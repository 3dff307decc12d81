#include "platform/image/JxlImageWriter.h"

#include "host/library/SharedLibrary.h"

#include <jxl/encode.h>
#include <jxl/thread_parallel_runner.h>

#include <cstdlib>
#include <new>

// The entry points used, looked up in the libraries at run time.
struct JxlImageWriter::Library {
    SharedLibrary codec;
    SharedLibrary threads;
    decltype(&JxlEncoderCreate) create = nullptr;
    decltype(&JxlEncoderDestroy) destroy = nullptr;
    decltype(&JxlEncoderSetParallelRunner) setRunner = nullptr;
    decltype(&JxlEncoderInitBasicInfo) initBasicInfo = nullptr;
    decltype(&JxlEncoderSetBasicInfo) setBasicInfo = nullptr;
    decltype(&JxlEncoderSetColorEncoding) setColourEncoding = nullptr;
    decltype(&JxlEncoderFrameSettingsCreate) createFrameSettings = nullptr;
    decltype(&JxlEncoderSetFrameDistance) setDistance = nullptr;
    decltype(&JxlEncoderAddImageFrame) addFrame = nullptr;
    decltype(&JxlEncoderCloseInput) closeInput = nullptr;
    decltype(&JxlEncoderProcessOutput) processOutput = nullptr;
    decltype(&JxlThreadParallelRunnerCreate) createRunner = nullptr;
    JxlParallelRunner runFunction = nullptr;
    decltype(&JxlThreadParallelRunnerDestroy) destroyRunner = nullptr;
    decltype(&JxlThreadParallelRunnerDefaultNumWorkerThreads) defaultWorkers = nullptr;

    JxlEncoder* encoder = nullptr;
    void* runner = nullptr;
    JxlEncoderFrameSettings* frame = nullptr;
    float distance = 1.0f;

    template <class F>
    bool Find(const SharedLibrary& library, F& function, const char* name)
    {
        function = reinterpret_cast<F>(library.Symbol(name));
        return function != nullptr;
    }

    bool Load()
    {
        return codec.Open({"libjxl.so.0.7", "libjxl.so.0.8", "libjxl.so.0.9", "libjxl.so"}) &&
               threads.Open({"libjxl_threads.so.0.7", "libjxl_threads.so.0.8",
                             "libjxl_threads.so.0.9", "libjxl_threads.so"}) &&
               Find(codec, create, "JxlEncoderCreate") &&
               Find(codec, destroy, "JxlEncoderDestroy") &&
               Find(codec, setRunner, "JxlEncoderSetParallelRunner") &&
               Find(codec, initBasicInfo, "JxlEncoderInitBasicInfo") &&
               Find(codec, setBasicInfo, "JxlEncoderSetBasicInfo") &&
               Find(codec, setColourEncoding, "JxlEncoderSetColorEncoding") &&
               Find(codec, createFrameSettings, "JxlEncoderFrameSettingsCreate") &&
               Find(codec, setDistance, "JxlEncoderSetFrameDistance") &&
               Find(codec, addFrame, "JxlEncoderAddImageFrame") &&
               Find(codec, closeInput, "JxlEncoderCloseInput") &&
               Find(codec, processOutput, "JxlEncoderProcessOutput") &&
               Find(threads, createRunner, "JxlThreadParallelRunnerCreate") &&
               Find(threads, runFunction, "JxlThreadParallelRunner") &&
               Find(threads, destroyRunner, "JxlThreadParallelRunnerDestroy") &&
               Find(threads, defaultWorkers, "JxlThreadParallelRunnerDefaultNumWorkerThreads");
    }

    void DestroyEncoder()
    {
        if (encoder != nullptr) {
            destroy(encoder);
            encoder = nullptr;
        }
        if (runner != nullptr) {
            destroyRunner(runner);
            runner = nullptr;
        }
        frame = nullptr;
    }
};

namespace {

constexpr JxlPixelFormat kHalfRgb = {3, JXL_TYPE_FLOAT16, JXL_NATIVE_ENDIAN, 0};

} // namespace

float JxlImageWriter::DistanceFromQuality(int quality)
{
    if (quality < 1) {
        quality = 0;
    }
    if (quality > 100) {
        quality = 100;
    }
    const float q = static_cast<float>(quality);
    if (quality >= 100) {
        return 0.0f;
    }
    if (quality >= 30) {
        return 0.1f + (100.0f - q) * 0.09f;
    }
    return 53.0f / 3000.0f * q * q - 23.0f / 20.0f * q + 25.0f;
}

JxlImageWriter::JxlImageWriter() : CpuImage(2, 6) {}

JxlImageWriter::~JxlImageWriter()
{
    if (m_library != nullptr) {
        m_library->DestroyEncoder();
    }
}

std::unique_ptr<JxlImageWriter> JxlImageWriter::Create(uint8_t quality)
{
    std::unique_ptr<JxlImageWriter> writer(new (std::nothrow) JxlImageWriter());
    if (writer == nullptr) {
        return nullptr;
    }
    writer->m_library.reset(new (std::nothrow) Library());
    Library* library = writer->m_library.get();
    if (library == nullptr || !library->Load()) {
        return nullptr;
    }
    writer->SetQuality(quality);
    library->distance = DistanceFromQuality(quality);
    return writer;
}

void JxlImageWriter::ReleaseBuffer()
{
    CpuImage::ReleaseBuffer();
    m_library->DestroyEncoder();
}

bool JxlImageWriter::PrepareBuffer()
{
    return AllocatePixels(static_cast<size_t>(m_width) * m_height * 6u);
}

size_t JxlImageWriter::EncodeToMemory(uint8_t* out, size_t capacity)
{
    Library& jxl = *m_library;
    if (m_pixels == nullptr || out == nullptr || capacity == 0) {
        return 0;
    }
    // Each encode starts from a fresh encoder: one frame per file.
    jxl.DestroyEncoder();
    jxl.encoder = jxl.create(nullptr);
    jxl.runner = jxl.createRunner(nullptr, jxl.defaultWorkers());
    if (jxl.encoder == nullptr || jxl.runner == nullptr ||
        jxl.setRunner(jxl.encoder, jxl.runFunction, jxl.runner) != JXL_ENC_SUCCESS) {
        jxl.DestroyEncoder();
        return 0;
    }
    JxlBasicInfo info;
    jxl.initBasicInfo(&info);
    info.xsize = m_width;
    info.ysize = m_height;
    info.num_color_channels = 3;
    info.bits_per_sample = 16;
    info.exponent_bits_per_sample = 5;
    info.uses_original_profile = JXL_FALSE;
    JxlColorEncoding colour = {};
    colour.color_space = JXL_COLOR_SPACE_RGB;
    colour.white_point = JXL_WHITE_POINT_D65;
    colour.primaries = JXL_PRIMARIES_2100;
    colour.transfer_function = JXL_TRANSFER_FUNCTION_PQ;
    colour.rendering_intent = JXL_RENDERING_INTENT_RELATIVE;
    if (jxl.setBasicInfo(jxl.encoder, &info) != JXL_ENC_SUCCESS ||
        jxl.setColourEncoding(jxl.encoder, &colour) != JXL_ENC_SUCCESS ||
        (jxl.frame = jxl.createFrameSettings(jxl.encoder, nullptr)) == nullptr ||
        jxl.setDistance(jxl.frame, jxl.distance) != JXL_ENC_SUCCESS ||
        jxl.addFrame(jxl.frame, &kHalfRgb, m_pixels, static_cast<size_t>(m_width) * m_height * 6u) !=
            JXL_ENC_SUCCESS) {
        jxl.DestroyEncoder();
        return 0;
    }
    jxl.closeInput(jxl.encoder);
    // Offer the block 1024 bytes more at a time, up to the capacity.
    uint8_t* next = out;
    JxlEncoderStatus status = JXL_ENC_NEED_MORE_OUTPUT;
    while (status == JXL_ENC_NEED_MORE_OUTPUT) {
        size_t used = static_cast<size_t>(next - out);
        if (used >= capacity) {
            break;
        }
        size_t avail = capacity - used < 1024 ? capacity - used : 1024;
        status = jxl.processOutput(jxl.encoder, &next, &avail);
    }
    size_t written = status == JXL_ENC_SUCCESS ? static_cast<size_t>(next - out) : 0;
    jxl.DestroyEncoder();
    return written;
}

bool JxlImageWriter::EncodeToFile(ImageOutput& output)
{
    return EncodeThroughBlock(output, static_cast<size_t>(m_width) * m_height * 6u + 4096u);
}

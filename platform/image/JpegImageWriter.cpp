#include "platform/image/JpegImageWriter.h"

#include "platform/image/ImageOutput.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
// libjpeg's header needs FILE and size_t declared first.
#include <jpeglib.h>

namespace {

struct JpegErrors {
    jpeg_error_mgr manager;
    jmp_buf jump;
};

// The library's default handler ends the process; ours returns to the encode instead.
void JpegErrorExit(j_common_ptr info)
{
    longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

void JpegSilent(j_common_ptr, int) {}

// Compresses into `out`; 0 when the library fails or the output does not fit the block (the
// memory destination then moves to a block of its own, which is freed here).
size_t Compress(const CpuImage& image, uint8_t* out, size_t capacity)
{
    jpeg_compress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JpegErrorExit;
    errors.manager.emit_message = JpegSilent;
    unsigned char* block = out;
    unsigned long blockSize = capacity;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        if (block != out) {
            std::free(block);
        }
        return 0;
    }
    jpeg_create_compress(&info);
    info.image_width = image.Width();
    info.image_height = image.Height();
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, image.Quality() > 100 ? 100 : image.Quality(), TRUE);
    jpeg_mem_dest(&info, &block, &blockSize);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = image.Pixels() + static_cast<size_t>(info.next_scanline) * image.RowBytes();
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    if (block != out) {
        std::free(block);
        return 0;
    }
    return blockSize;
}

} // namespace

bool JpegImageWriter::PrepareBuffer()
{
    return AllocatePixels(static_cast<size_t>(m_width) * m_height * 3u);
}

size_t JpegImageWriter::EncodeToMemory(uint8_t* out, size_t capacity)
{
    if (m_pixels == nullptr || out == nullptr || capacity == 0) {
        return 0;
    }
    return Compress(*this, out, capacity);
}

bool JpegImageWriter::EncodeToFile(ImageOutput& output)
{
    // Headers and tables can outgrow the raw size of a tiny image.
    return EncodeThroughBlock(output, static_cast<size_t>(m_width) * m_height * 3u + 4096u);
}

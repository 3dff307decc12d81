#include "tools/video/MovieWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

struct Writer {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    AVStream* stream = nullptr;
    ~Writer()
    {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        if (format != nullptr) {
            if (format->pb != nullptr) {
                avio_closep(&format->pb);
            }
            avformat_free_context(format);
        }
    }
    bool Drain()
    {
        for (;;) {
            const int r = avcodec_receive_packet(codec, packet);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) {
                return true;
            }
            if (r < 0) {
                return false;
            }
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(format, packet) < 0) {
                return false;
            }
        }
    }
};

}  // namespace

bool WriteTestMovie(const std::string& fileName, int32_t width, int32_t height, int32_t frameCount,
                    int32_t framesPerSecond)
{
    Writer w;
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (encoder == nullptr || avformat_alloc_output_context2(&w.format, nullptr, "avi", fileName.c_str()) < 0) {
        return false;
    }
    w.stream = avformat_new_stream(w.format, nullptr);
    w.codec = avcodec_alloc_context3(encoder);
    w.frame = av_frame_alloc();
    w.packet = av_packet_alloc();
    if (w.stream == nullptr || w.codec == nullptr || w.frame == nullptr || w.packet == nullptr) {
        return false;
    }
    w.codec->width = width;
    w.codec->height = height;
    w.codec->pix_fmt = AV_PIX_FMT_YUV420P;
    w.codec->time_base = AVRational{1, framesPerSecond};
    w.codec->framerate = AVRational{framesPerSecond, 1};
    w.codec->gop_size = 5;
    w.codec->bit_rate = 400000;
    if (w.format->oformat->flags & AVFMT_GLOBALHEADER) {
        w.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    if (avcodec_open2(w.codec, encoder, nullptr) < 0 ||
        avcodec_parameters_from_context(w.stream->codecpar, w.codec) < 0) {
        return false;
    }
    w.stream->time_base = w.codec->time_base;
    if (avio_open(&w.format->pb, fileName.c_str(), AVIO_FLAG_WRITE) < 0 || avformat_write_header(w.format, nullptr) < 0) {
        return false;
    }
    w.frame->format = AV_PIX_FMT_YUV420P;
    w.frame->width = width;
    w.frame->height = height;
    if (av_frame_get_buffer(w.frame, 0) < 0) {
        return false;
    }
    for (int32_t i = 0; i < frameCount; ++i) {
        if (av_frame_make_writable(w.frame) < 0) {
            return false;
        }
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                w.frame->data[0][y * w.frame->linesize[0] + x] = static_cast<uint8_t>(x + y + i * 8);
            }
        }
        for (int p = 1; p < 3; ++p) {
            for (int y = 0; y < height / 2; ++y) {
                for (int x = 0; x < width / 2; ++x) {
                    w.frame->data[p][y * w.frame->linesize[p] + x] = static_cast<uint8_t>(128 + p * 10 + i);
                }
            }
        }
        w.frame->pts = i;
        if (avcodec_send_frame(w.codec, w.frame) < 0 || !w.Drain()) {
            return false;
        }
    }
    if (avcodec_send_frame(w.codec, nullptr) < 0 || !w.Drain()) {
        return false;
    }
    return av_write_trailer(w.format) == 0;
}

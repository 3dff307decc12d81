#include "host/video/VideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
}

#include <atomic>
#include <cstring>

namespace host {

namespace {

std::atomic<bool> g_supportStarted{false};

}  // namespace

void StartVideoSupport()
{
    if (!g_supportStarted.exchange(true)) {
        av_log_set_level(AV_LOG_QUIET);
        avformat_network_init();
    }
}

void StopVideoSupport()
{
    if (g_supportStarted.exchange(false)) {
        avformat_network_deinit();
    }
}

bool IsVideoSupportStarted()
{
    return g_supportStarted.load();
}

struct VideoDecoder::Stream {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int index = -1;
    AVRational timeBase{1, 1000};
    bool inputDone = false;
    bool decoderDone = false;

    ~Stream()
    {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
    int64_t FrameTimeMs(const AVFrame* decoded) const
    {
        const int64_t stamp = decoded->best_effort_timestamp != AV_NOPTS_VALUE ? decoded->best_effort_timestamp : decoded->pts;
        if (stamp == AV_NOPTS_VALUE) {
            return 0;
        }
        const int64_t start = format->streams[index]->start_time != AV_NOPTS_VALUE ? format->streams[index]->start_time : 0;
        return av_rescale_q(stamp - start, timeBase, AVRational{1, 1000});
    }
};

VideoDecoder::VideoDecoder() = default;

VideoDecoder::~VideoDecoder()
{
    Close();
}

int32_t VideoDecoder::Open(const char* fileName)
{
    Close();
    if (fileName == nullptr) {
        return kResultVideoOpenFailed;
    }
    auto stream = std::make_unique<Stream>();
    if (avformat_open_input(&stream->format, fileName, nullptr, nullptr) < 0 ||
        avformat_find_stream_info(stream->format, nullptr) < 0) {
        return kResultVideoOpenFailed;
    }
    const AVCodec* decoder = nullptr;
    stream->index = av_find_best_stream(stream->format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (stream->index < 0 || decoder == nullptr) {
        return kResultVideoOpenFailed;
    }
    AVStream* video = stream->format->streams[stream->index];
    stream->timeBase = video->time_base;
    stream->codec = avcodec_alloc_context3(decoder);
    stream->packet = av_packet_alloc();
    stream->frame = av_frame_alloc();
    if (stream->codec == nullptr || stream->packet == nullptr || stream->frame == nullptr ||
        avcodec_parameters_to_context(stream->codec, video->codecpar) < 0 ||
        avcodec_open2(stream->codec, decoder, nullptr) < 0) {
        return kResultVideoOpenFailed;
    }
    m_stream = std::move(stream);
    m_picture = VideoPicture{};
    m_clockMs = 0;
    m_state = VideoState::kReady;
    return 0;
}

void VideoDecoder::Close()
{
    m_stream.reset();
    m_picture = VideoPicture{};
    m_clockMs = 0;
    m_state = VideoState::kIdle;
}

int32_t VideoDecoder::Play()
{
    if (m_state == VideoState::kIdle) {
        return kResultVideoBadState;
    }
    m_state = VideoState::kPlaying;
    return DecodeUntil(m_clockMs);
}

int32_t VideoDecoder::Pause()
{
    if (m_state != VideoState::kPlaying) {
        return kResultVideoBadState;
    }
    m_state = VideoState::kPaused;
    return 0;
}

int32_t VideoDecoder::Resume()
{
    if (m_state != VideoState::kPaused) {
        return kResultVideoBadState;
    }
    m_state = VideoState::kPlaying;
    return 0;
}

int32_t VideoDecoder::Stop()
{
    if (m_state == VideoState::kIdle) {
        return kResultVideoBadState;
    }
    m_state = VideoState::kFinished;
    return 0;
}

int32_t VideoDecoder::Seek(int64_t timeMs)
{
    if (m_stream == nullptr) {
        return kResultVideoBadState;
    }
    if (timeMs < 0) {
        timeMs = 0;
    }
    const int64_t start = m_stream->format->streams[m_stream->index]->start_time;
    const int64_t target = av_rescale_q(timeMs, AVRational{1, 1000}, m_stream->timeBase) +
                           (start != AV_NOPTS_VALUE ? start : 0);
    if (av_seek_frame(m_stream->format, m_stream->index, target, AVSEEK_FLAG_BACKWARD) < 0) {
        return kResultVideoBadState;
    }
    avcodec_flush_buffers(m_stream->codec);
    m_stream->inputDone = false;
    m_stream->decoderDone = false;
    m_picture.timeMs = -1;
    m_clockMs = timeMs;
    if (m_state == VideoState::kFinished) {
        m_state = VideoState::kReady;
    }
    return DecodeUntil(m_clockMs);
}

int32_t VideoDecoder::Update(int64_t elapsedMs)
{
    if (m_state != VideoState::kPlaying) {
        return 0;
    }
    m_clockMs += elapsedMs > 0 ? elapsedMs : 0;
    return DecodeUntil(m_clockMs);
}

int32_t VideoDecoder::DecodeUntil(int64_t timeMs)
{
    Stream& s = *m_stream;
    // Frames are taken while the next one's time has come; the last taken is the picture.
    while (!s.decoderDone) {
        const int received = avcodec_receive_frame(s.codec, s.frame);
        if (received == 0) {
            const int64_t frameTime = s.FrameTimeMs(s.frame);
            // A frame before the seek target is skipped; the first at or after it is kept.
            m_picture.pixelFormat = s.frame->format;
            const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(s.frame->format));
            m_picture.planeCount = 0;
            for (int p = 0; p < 3 && s.frame->data[p] != nullptr; ++p) {
                VideoPlane& plane = m_picture.planes[p];
                const int chromaW = (p == 0 || descriptor == nullptr) ? 0 : descriptor->log2_chroma_w;
                const int chromaH = (p == 0 || descriptor == nullptr) ? 0 : descriptor->log2_chroma_h;
                plane.width = AV_CEIL_RSHIFT(s.frame->width, chromaW);
                plane.height = AV_CEIL_RSHIFT(s.frame->height, chromaH);
                plane.stride = s.frame->linesize[p];
                plane.bytes.assign(s.frame->data[p], s.frame->data[p] + static_cast<size_t>(plane.stride) * plane.height);
                m_picture.planeCount = p + 1;
            }
            m_picture.timeMs = frameTime;
            av_frame_unref(s.frame);
            if (frameTime >= timeMs) {
                return 0;
            }
            continue;
        }
        if (received == AVERROR_EOF) {
            s.decoderDone = true;
            break;
        }
        if (received != AVERROR(EAGAIN)) {
            return kResultVideoBadState;
        }
        if (s.inputDone) {
            avcodec_send_packet(s.codec, nullptr);
            continue;
        }
        const int read = av_read_frame(s.format, s.packet);
        if (read < 0) {
            s.inputDone = true;
            avcodec_send_packet(s.codec, nullptr);
            continue;
        }
        if (s.packet->stream_index == s.index && avcodec_send_packet(s.codec, s.packet) < 0) {
            av_packet_unref(s.packet);
            return kResultVideoBadState;
        }
        av_packet_unref(s.packet);
    }
    if (m_state == VideoState::kPlaying && timeMs > m_picture.timeMs) {
        m_state = VideoState::kFinished;
    }
    return 0;
}

VideoState VideoDecoder::GetState() const
{
    return m_state;
}

int64_t VideoDecoder::GetTimeMs() const
{
    return m_clockMs;
}

int64_t VideoDecoder::GetDurationMs() const
{
    if (m_stream == nullptr || m_stream->format->duration == AV_NOPTS_VALUE) {
        return 0;
    }
    return m_stream->format->duration / (AV_TIME_BASE / 1000);
}

int32_t VideoDecoder::GetWidth() const
{
    return m_stream != nullptr ? m_stream->codec->width : 0;
}

int32_t VideoDecoder::GetHeight() const
{
    return m_stream != nullptr ? m_stream->codec->height : 0;
}

const VideoPicture& VideoDecoder::GetPicture() const
{
    return m_picture;
}

}  // namespace host

// The video module (vga-video.so): video files through libavformat, libavcodec and libswscale,
// loaded by the programs only when a run records a video (host/video_stream.hpp).
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "host/output_file.hpp"
#include "host/video_stream.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace host {
namespace {

// One row of the table that begin() picks from: extension is compared with VideoSettings::kind,
// and pixels also decides whether the size is made even and the colour tags are set.
struct Kind {
    const char* extension;
    const char* muxer;
    AVCodecID codec;
    AVPixelFormat pixels;  // what the codec is fed: 4:2:0 for the lossy ones, RGB for FFV1
};

constexpr Kind kinds[] = {
    {"mp4", "mp4", AV_CODEC_ID_H264, AV_PIX_FMT_YUV420P},
    {"webm", "webm", AV_CODEC_ID_VP9, AV_PIX_FMT_YUV420P},
    {"mkv", "matroska", AV_CODEC_ID_FFV1, AV_PIX_FMT_BGR0},
};

// Compares whole names, case and all; the pointer leads into the constant table, so nobody frees
// it.
const Kind* kind_of(const std::string& name) {
    for (const Kind& k : kinds) {
        if (name == k.extension) {
            return &k;
        }
    }
    return nullptr;
}

std::string av_words(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Owns every FFmpeg object of one stream. The pointers start null and the free calls accept null,
// so a begin() that fails at any step can simply be destroyed. It must stay at one address,
// because the AVIOContext holds a pointer to it for write() and seek().
struct Impl {
    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    SwsContext* convert = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    // Borrowed: the destructor leaves it open for whoever opened the file.
    int fd = -1;
    // Kept apart from FFmpeg's return codes, because buffered bytes can fail in a later call or in
    // avio_flush(), which returns nothing.
    int write_errno = 0;  // the first failed write's errno
    int from_width = 0, from_height = 0;
    bool header_written = false;

    ~Impl() {
        sws_freeContext(convert);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        if (format != nullptr) {
            // The output context is ours, so it is detached from the format context before that is
            // freed, then released by itself.
            format->pb = nullptr;
            avformat_free_context(format);
        }
        if (io != nullptr) {
            // Freed through io->buffer, not the pointer begin() allocated, since libavformat may
            // have replaced the buffer; avio_context_free() does not free it.
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
    }

    // The temporary file as libavformat's output: written and seeked through its descriptor.
    static int write(void* opaque, std::uint8_t* data, int size) {
        auto* self = static_cast<Impl*>(opaque);
        if (const int err = write_all(self->fd, data, static_cast<std::size_t>(size)); err != 0) {
            // The first cause wins: if a full disk is followed by another error, the message still
            // names the full disk.
            if (self->write_errno == 0) {
                self->write_errno = err;
            }
            return AVERROR(self->write_errno);
        }
        return size;
    }
    // Muxers go back to fill in sizes and offsets they did not know when they wrote the header, so
    // the output has to be seekable.
    static std::int64_t seek(void* opaque, std::int64_t offset, int whence) {
        auto* self = static_cast<Impl*>(opaque);
        // A question, not a move: the answer is the file's size and the position stays where it
        // was.
        if (whence == AVSEEK_SIZE) {
            struct stat st {};
            return ::fstat(self->fd, &st) == 0 ? st.st_size : AVERROR(errno);
        }
        // AVSEEK_FORCE is FFmpeg's own flag, which lseek() would not know, so it is masked off and
        // SEEK_SET, SEEK_CUR or SEEK_END remains.
        const off_t at = ::lseek(self->fd, offset, whence & ~AVSEEK_FORCE);
        return at < 0 ? AVERROR(errno) : at;
    }
};

class FfmpegStream final : public VideoStream {
public:
    bool begin(const VideoSettings& settings, std::string* error);
    bool add(const RgbPicture& picture, std::int64_t frame_number, std::string* error) override;
    bool finish(std::string* error) override;

private:
    bool encode(bool flush, std::string* error);
    Impl s;
    std::string path_;
};

// Builds the chain from its end backwards: muxer, output, encoder, stream, header, then the frame
// and packet that add() and encode() reuse. The encoder must be open before its parameters are
// copied to the stream, and the stream complete before the header is written.
bool FfmpegStream::begin(const VideoSettings& settings, std::string* error) {
    path_ = settings.path;
    const Kind* kind_found = kind_of(settings.kind);
    if (kind_found == nullptr) {
        *error = "cannot record " + path_ + ": name a .mp4, .webm or .mkv file";
        return false;
    }
    const Kind& kind = *kind_found;
    auto fail = [&](const std::string& what, int code) {
        *error = "cannot record " + path_ + ": " + what + " (" + av_words(code) + ")";
        return false;
    };
    // The libraries' own notes (x264's statistics ...) would land in the program's output: every
    // failure is reported here, in our words, instead.
    av_log_set_level(AV_LOG_QUIET);
    s.fd = settings.fd;
    const AVCodec* codec = avcodec_find_encoder(kind.codec);
    if (codec == nullptr) {
        *error = "cannot record " + path_ + ": this FFmpeg has no " + avcodec_get_name(kind.codec) +
                 " encoder (install Debian's libavcodec59, or record a .mkv)";
        return false;
    }
    if (int r = avformat_alloc_output_context2(&s.format, nullptr, kind.muxer, nullptr); r < 0) {
        return fail("no " + std::string(kind.muxer) + " muxer", r);
    }
    constexpr int io_size = 1 << 16;
    auto* buffer = static_cast<unsigned char*>(av_malloc(io_size));
    // The 1 makes the context writable; there is no read callback. &s comes back as opaque in
    // write() and seek().
    s.io = avio_alloc_context(buffer, io_size, 1, &s, nullptr, &Impl::write, &Impl::seek);
    if (buffer == nullptr || s.io == nullptr) {
        return fail("out of memory", AVERROR(ENOMEM));
    }
    s.format->pb = s.io;

    // The rate from the registers, as the time base: one tick a frame. Sizes must be even for
    // 4:2:0, which every VGA mode's are; an odd one loses its last column or row.
    const AVRational rate{static_cast<int>(settings.rate_numerator),
                          static_cast<int>(settings.rate_denominator)};
    const int width = settings.width, height = settings.height;
    s.codec = avcodec_alloc_context3(codec);
    s.codec->width = kind.pixels == AV_PIX_FMT_YUV420P ? width & ~1 : width;
    s.codec->height = kind.pixels == AV_PIX_FMT_YUV420P ? height & ~1 : height;
    s.codec->pix_fmt = kind.pixels;
    // For mode 13h the rate in lowest terms is 125875/1796, so a tick lasts 1796/125875 s, about
    // 14.268 ms, and a frame's number is its timestamp.
    s.codec->time_base = av_inv_q(rate);
    s.codec->framerate = rate;
    // The pixel's shape, for the codec (H.264's VUI, FFV1's slice headers) and the container
    // (stream below): without it a player takes square pixels and 320x200 plays at 8:5.
    av_reduce(&s.codec->sample_aspect_ratio.num, &s.codec->sample_aspect_ratio.den,
              settings.aspect_x, settings.aspect_y, INT32_MAX);
    s.codec->thread_count = 0;  // as many as the machine has: the program's thread waits less
    s.codec->gop_size = 600;    // a key frame every few seconds: a still picture costs little
    // These only label the stream. The conversion in add() keeps swscale's defaults, BT.601
    // coefficients in limited range, and the labels tell a player to undo just that.
    if (kind.pixels == AV_PIX_FMT_YUV420P) {
        s.codec->color_range = AVCOL_RANGE_MPEG;
        s.codec->colorspace = AVCOL_SPC_SMPTE170M;
        s.codec->color_primaries = AVCOL_PRI_SMPTE170M;
        s.codec->color_trc = AVCOL_TRC_SMPTE170M;
    }
    // Such containers (MP4, Matroska) keep the codec's setup data in their header instead of in
    // the key frames; the encoder has to know before it is opened.
    if (s.format->oformat->flags & AVFMT_GLOBALHEADER) {
        s.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    AVDictionary* options = nullptr;
    if (kind.codec == AV_CODEC_ID_H264) {
        av_dict_set(&options, "preset", "veryfast", 0);
        av_dict_set(&options, "crf", "18", 0);
    } else if (kind.codec == AV_CODEC_ID_VP9) {
        av_dict_set(&options, "deadline", "realtime", 0);
        av_dict_set(&options, "cpu-used", "8", 0);
        av_dict_set(&options, "crf", "24", 0);
        // With a bit rate of 0, crf alone sets the quality; otherwise the rate would cap it.
        av_dict_set(&options, "b", "0", 0);
        av_dict_set(&options, "row-mt", "1", 0);
    } else {
        av_dict_set(&options, "level", "3", 0);  // slices, coded on several threads
        av_dict_set(&options, "slices", "4", 0);
        av_dict_set(&options, "slicecrc", "1", 0);
    }
    const int opened = avcodec_open2(s.codec, codec, &options);
    // avcodec_open2() leaves the options it did not use in the dictionary, so it is freed before
    // the result is looked at, on success and failure alike.
    av_dict_free(&options);
    if (opened < 0) {
        return fail("the " + std::string(codec->name) + " encoder refused the settings", opened);
    }
    s.stream = avformat_new_stream(s.format, nullptr);
    if (s.stream == nullptr) {
        return fail("out of memory", AVERROR(ENOMEM));
    }
    // A request only: avformat_write_header() may put the container's own unit here, which is why
    // encode() rescales each packet.
    s.stream->time_base = s.codec->time_base;
    s.stream->sample_aspect_ratio = s.codec->sample_aspect_ratio;
    s.stream->avg_frame_rate = rate;
    s.stream->r_frame_rate = rate;
    if (int r = avcodec_parameters_from_context(s.stream->codecpar, s.codec); r < 0) {
        return fail("the stream's parameters", r);
    }
    if (int r = avformat_write_header(s.format, nullptr); r < 0) {
        return fail("the container's header", r);
    }
    s.header_written = true;
    s.frame = av_frame_alloc();
    s.packet = av_packet_alloc();
    if (s.frame == nullptr || s.packet == nullptr) {
        return fail("out of memory", AVERROR(ENOMEM));
    }
    // av_frame_get_buffer() works out the planes from the format and size, so these come first.
    s.frame->format = s.codec->pix_fmt;
    s.frame->width = s.codec->width;
    s.frame->height = s.codec->height;
    if (int r = av_frame_get_buffer(s.frame, 0); r < 0) {
        return fail("out of memory", r);
    }
    return true;
}

// Needs a begin() that succeeded, and frame numbers that rise from call to call, as the encoder
// expects rising timestamps. Success does not mean this frame is in the file yet: the encoder may
// hold it back.
bool FfmpegStream::add(const RgbPicture& picture, std::int64_t frame_number, std::string* error) {
    // The converter is kept from frame to frame and made anew only when the incoming size changes;
    // the output size stays what begin() fixed.
    if (s.convert == nullptr || s.from_width != picture.width || s.from_height != picture.height) {
        // Same size: a plain conversion; another size (a mode change part-way): scaled to the
        // first, pixel for pixel.
        sws_freeContext(s.convert);
        s.convert = sws_getContext(picture.width, picture.height, AV_PIX_FMT_RGB24, s.codec->width,
                                   s.codec->height, s.codec->pix_fmt,
                                   SWS_POINT | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr,
                                   nullptr, nullptr);
        s.from_width = picture.width;
        s.from_height = picture.height;
        if (s.convert == nullptr) {
            *error = "cannot record " + path_ + ": no conversion from RGB to the video's pixels";
            return false;
        }
    }
    // The encoder may still hold a reference to the last frame's pixels. This gives the frame a
    // fresh buffer in that case; without it the new picture would overwrite one not yet coded.
    if (int r = av_frame_make_writable(s.frame); r < 0) {
        *error = "cannot record " + path_ + ": out of memory";
        return false;
    }
    const std::uint8_t* rows[1] = {picture.rgb};
    const int strides[1] = {picture.width * 3};
    sws_scale(s.convert, rows, strides, 0, picture.height, s.frame->data, s.frame->linesize);
    s.frame->pts = frame_number;
    if (int r = avcodec_send_frame(s.codec, s.frame); r < 0) {
        *error = "cannot record " + path_ + ": the encoder failed (" + av_words(r) + ")";
        return false;
    }
    // Emptied after each frame, so that the encoder has room to take the next one.
    return encode(false, error);
}

// Writes every packet the encoder has ready; with flush, drains it first.
bool FfmpegStream::encode(bool flush, std::string* error) {
    if (flush) {
        // A null frame marks the end of the input: the encoder gives up the frames it held back
        // and takes no more.
        avcodec_send_frame(s.codec, nullptr);
    }
    for (;;) {
        const int r = avcodec_receive_packet(s.codec, s.packet);
        // EAGAIN means the encoder wants another frame first, AVERROR_EOF that a drained one is
        // empty; both end the loop normally.
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) {
            return true;
        }
        if (r < 0) {
            *error = "cannot record " + path_ + ": the encoder failed (" + av_words(r) + ")";
            return false;
        }
        // From frame ticks to the container's unit. In Matroska's milliseconds, frame 100 of mode
        // 13h is at 100 * 1796/125875 s = 1426.8 ms, stored as 1427.
        av_packet_rescale_ts(s.packet, s.codec->time_base, s.stream->time_base);
        s.packet->stream_index = s.stream->index;
        // Takes over the packet's data and leaves the packet blank, even on failure, so it is
        // reused without an unref.
        const int w = av_interleaved_write_frame(s.format, s.packet);
        if (w < 0) {
            *error = "cannot write recording " + path_ + ": " +
                     (s.write_errno != 0 ? why_cannot_write(s.write_errno) : av_words(w));
            return false;
        }
    }
}

// The order matters: the last packets must be in before the trailer, which indexes them, and the
// flush must precede the check, since a failure there shows only in write_errno.
bool FfmpegStream::finish(std::string* error) {
    if (!encode(true, error)) {
        return false;
    }
    const int r = av_write_trailer(s.format);
    avio_flush(s.io);
    if (r < 0 || s.write_errno != 0) {
        *error = "cannot write recording " + path_ + ": " +
                 (s.write_errno != 0 ? why_cannot_write(s.write_errno) : av_words(r));
        return false;
    }
    return true;
}

}  // namespace
}  // namespace host

// The name must equal begin_video_stream_symbol, unmangled and exported, for dlsym() to find it.
// The caller owns the stream returned; after a failure the half-built one is destroyed here.
extern "C" __attribute__((visibility("default"))) host::VideoStream* vga_begin_video_stream_2(
    const host::VideoSettings& settings, std::string* error) {
    auto stream = std::make_unique<host::FfmpegStream>();
    if (!stream->begin(settings, error)) {
        return nullptr;
    }
    return stream.release();
}

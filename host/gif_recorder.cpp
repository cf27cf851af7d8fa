// The GIF recorder: frames merged to GIF timing, written with giflib.
#include "host/gif_recorder.hpp"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/shown.hpp"

namespace host {

namespace {

constexpr std::int64_t ps_per_cs = 10'000'000'000;  // one hundredth of a second
constexpr int min_delay_cs = 2;
constexpr int max_delay_cs = 0xFFFF;  // the delay field is 16 bits

// The next piece of a stay of left_cs: as much as one frame carries, but
// never leaving a last piece under the 2 cs that viewers honour.
int next_piece_cs(std::int64_t left_cs) {
    if (left_cs <= max_delay_cs) {
        return static_cast<int>(left_cs);
    }
    return left_cs - max_delay_cs < min_delay_cs ? static_cast<int>(left_cs - min_delay_cs)
                                                 : max_delay_cs;
}

// A frame whose DAC changed part-way, as one GIF image: the colours its rows
// show, through one local table. Up to 256 distinct colours it is exact;
// past that, the 256 most used are kept and every other pixel takes the
// nearest of them.
struct FlatFrame {
    std::vector<std::uint8_t> pixels;
    GifColorType colours[256]{};
};

FlatFrame flatten(const vga::Frame& f) {
    std::unordered_map<std::uint32_t, std::uint64_t> uses;
    const auto key = [](const vga::Rgb& c) {
        return std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
    };
    for (int y = 0; y < f.height; ++y) {
        const std::array<vga::Rgb, 256>& palette = f.row_palette(y);
        for (int x = 0; x < f.width; ++x) {
            ++uses[key(palette[f.at(x, y)])];
        }
    }
    std::vector<std::pair<std::uint64_t, std::uint32_t>> by_use;
    for (const auto& [colour, n] : uses) {
        by_use.emplace_back(n, colour);
    }
    // Most used first, ties by colour: the same frame gives the same table.
    std::sort(by_use.begin(), by_use.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    const std::size_t kept = std::min<std::size_t>(by_use.size(), 256);
    FlatFrame flat;
    std::unordered_map<std::uint32_t, std::uint8_t> index_of;
    for (std::size_t i = 0; i < kept; ++i) {
        const std::uint32_t c = by_use[i].second;
        flat.colours[i] =
            GifColorType{static_cast<GifByteType>(c >> 16), static_cast<GifByteType>(c >> 8),
                         static_cast<GifByteType>(c)};
        index_of[c] = static_cast<std::uint8_t>(i);
    }
    const auto nearest = [&flat, kept](std::uint32_t c) {
        const int r = static_cast<int>(c >> 16), g = static_cast<int>(c >> 8 & 0xFF),
                  b = static_cast<int>(c & 0xFF);
        std::size_t best = 0;
        int best_d = 1 << 30;
        for (std::size_t i = 0; i < kept; ++i) {
            const int dr = flat.colours[i].Red - r, dg = flat.colours[i].Green - g,
                      db = flat.colours[i].Blue - b;
            const int d = dr * dr + dg * dg + db * db;
            if (d < best_d) {
                best_d = d;
                best = i;
            }
        }
        return static_cast<std::uint8_t>(best);
    };
    flat.pixels.resize(f.pixels.size());
    for (int y = 0; y < f.height; ++y) {
        const std::array<vga::Rgb, 256>& palette = f.row_palette(y);
        for (int x = 0; x < f.width; ++x) {
            const std::uint32_t c = key(palette[f.at(x, y)]);
            auto it = index_of.find(c);
            if (it == index_of.end()) {
                it = index_of.emplace(c, nearest(c)).first;
            }
            flat.pixels[static_cast<std::size_t>(y) * f.width + x] = it->second;
        }
    }
    return flat;
}

ColorMapObject* make_map(const vga::Frame& f) {
    GifColorType colours[256];
    for (int i = 0; i < 256; ++i) {
        colours[i] = GifColorType{f.palette[i].r, f.palette[i].g, f.palette[i].b};
    }
    return GifMakeMapObject(256, colours);
}

}  // namespace

struct GifRecorder::Impl {
    GifFileType* gif = nullptr;
    std::optional<vga::Frame> pending;
    std::int64_t pending_start_cs = 0;
    std::array<vga::Rgb, 256> global_palette{};
    int screen_width = 0, screen_height = 0;
    int aspect_x = 1, aspect_y = 1;
    bool failed = false;
    int failed_errno = 0;
};

GifRecorder::GifRecorder() : impl_(std::make_unique<Impl>()) {}

GifRecorder::~GifRecorder() {
    if (impl_->gif) {
        abandon();
    }
}

bool GifRecorder::open(const std::string& path, std::string* error) {
    path_ = path;
    std::string why;
    if (!file_.open(path, &why)) {
        *error = (file_.busy() ? "cannot record to " : "cannot write recording ") + shown(path) +
                 ": " + why;
        return false;
    }
    // giflib closes the descriptor it is given; ours stays open, holding the
    // lock, for the header fixed at the end. The file gets the permissions
    // the user's umask gives, where giflib's own open would make it 0600.
    const int fd = ::fcntl(file_.fd(), F_DUPFD_CLOEXEC, 3);
    int err = 0;
    impl_->gif = fd < 0 ? nullptr : EGifOpenFileHandle(fd, &err);
    if (!impl_->gif) {
        const int open_err = errno;
        if (fd >= 0) {
            ::close(fd);
        }
        file_.discard();
        *error = "cannot write recording " + shown(path) + ": " + why_cannot_write(open_err);
        return false;
    }
    EGifSetGifVersion(impl_->gif, true);
    return true;
}

void GifRecorder::add(const vga::Frame& frame) {
    Impl& s = *impl_;
    if (!s.gif || s.failed) {
        return;
    }
    const std::int64_t t_cs = frame.time_ps / ps_per_cs;
    if (!s.pending) {
        s.pending = frame;
        s.pending_start_cs = t_cs;
        return;
    }
    if (frame.same_picture(*s.pending)) {
        return;  // the picture stays: the pending frame just lasts longer
    }
    if (t_cs - s.pending_start_cs >= min_delay_cs) {
        write_pending(t_cs - s.pending_start_cs);
        s.pending_start_cs = t_cs;
    }
    s.pending = frame;  // shorter than 2 cs: merged into this newer picture
}

void GifRecorder::write_pending(std::int64_t delay_cs) {
    Impl& s = *impl_;
    std::int64_t left_cs = delay_cs;
    int piece_cs = next_piece_cs(left_cs);
    bool ok = write_picture(piece_cs);
    for (left_cs -= piece_cs; ok && left_cs > 0; left_cs -= piece_cs) {
        piece_cs = next_piece_cs(left_cs);
        ok = write_time_only(piece_cs);
    }
    if (!ok) {
        s.failed_errno = errno;  // the write giflib tried last
        s.failed = true;
    }
}

bool GifRecorder::write_picture(int delay_cs) {
    Impl& s = *impl_;
    const vga::Frame& f = *s.pending;
    if (written_ == 0) {
        s.global_palette = f.palette;
        s.screen_width = f.width;
        s.screen_height = f.height;
        ColorMapObject* map = make_map(f);
        bool ok = EGifPutScreenDesc(s.gif, f.width, f.height, 8, 0, map) == GIF_OK;
        GifFreeMapObject(map);
        // Loop for ever (the NETSCAPE2.0 application extension).
        static const GifByteType app[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
        static const GifByteType loop[] = {1, 0, 0};
        ok = ok && EGifPutExtensionLeader(s.gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
             EGifPutExtensionBlock(s.gif, sizeof app, app) == GIF_OK &&
             EGifPutExtensionBlock(s.gif, sizeof loop, loop) == GIF_OK &&
             EGifPutExtensionTrailer(s.gif) == GIF_OK;
        if (!ok) {
            return false;
        }
    }
    s.screen_width = std::max(s.screen_width, f.width);
    s.screen_height = std::max(s.screen_height, f.height);
    s.aspect_x = f.aspect_x;
    s.aspect_y = f.aspect_y;
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSE_DO_NOT;
    gcb.DelayTime = delay_cs;
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    std::optional<FlatFrame> flat;
    ColorMapObject* local = nullptr;
    if (!f.one_palette()) {
        flat = flatten(f);
        local = GifMakeMapObject(256, flat->colours);
    } else if (f.palette != s.global_palette) {
        local = make_map(f);
    }
    bool ok = EGifPutExtension(s.gif, GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_OK &&
              EGifPutImageDesc(s.gif, 0, 0, f.width, f.height, false, local) == GIF_OK;
    if (local) {
        GifFreeMapObject(local);
    }
    const std::uint8_t* pixels = flat ? flat->pixels.data() : f.pixels.data();
    for (int y = 0; ok && y < f.height; ++y) {
        auto* row = const_cast<GifPixelType*>(pixels + static_cast<std::size_t>(y) * f.width);
        ok = EGifPutLine(s.gif, row, f.width) == GIF_OK;
    }
    if (!ok) {
        return false;
    }
    ++written_;
    return true;
}

// Time alone can't be written: a delay belongs to the image after its
// control block. The smallest image that changes nothing is one transparent
// pixel (about 25 bytes, where the picture again would cost its whole size),
// left in place for the next frame to draw over.
bool GifRecorder::write_time_only(int delay_cs) {
    Impl& s = *impl_;
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSE_DO_NOT;
    gcb.DelayTime = delay_cs;
    gcb.TransparentColor = 0;
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    GifPixelType pixel = 0;
    if (EGifPutExtension(s.gif, GRAPHICS_EXT_FUNC_CODE, 4, ext) != GIF_OK ||
        EGifPutImageDesc(s.gif, 0, 0, 1, 1, false, nullptr) != GIF_OK ||
        EGifPutLine(s.gif, &pixel, 1) != GIF_OK) {
        return false;
    }
    ++written_;
    return true;
}

bool GifRecorder::close(std::int64_t end_time_ps, std::string* error) {
    Impl& s = *impl_;
    if (!s.gif) {
        return true;
    }
    if (s.pending && !s.failed) {
        const std::int64_t shown_cs = end_time_ps / ps_per_cs - s.pending_start_cs;
        write_pending(std::max<std::int64_t>(min_delay_cs, shown_cs));
        s.pending.reset();
    }
    int err = 0;
    const bool closed = EGifCloseFile(s.gif, &err) == GIF_OK;
    s.gif = nullptr;
    if (s.failed || !closed || written_ == 0) {
        *error = written_ == 0
                     ? "no frame was displayed, so no recording was written to " + path_
                     : "cannot finish recording " + shown(path_) + ": " + GifErrorString(err);
        file_.discard();
        return false;
    }
    // The logical screen is the largest frame (a mode change can grow it after
    // the header was written), and byte 12 gives the pixel shape:
    // width / height = (byte + 15) / 64.
    const int aspect = static_cast<int>(64.0 * s.aspect_x / s.aspect_y - 15.0 + 0.5);
    const unsigned char lsd[4] = {static_cast<unsigned char>(s.screen_width & 0xFF),
                                  static_cast<unsigned char>(s.screen_width >> 8),
                                  static_cast<unsigned char>(s.screen_height & 0xFF),
                                  static_cast<unsigned char>(s.screen_height >> 8)};
    const unsigned char aspect_byte = static_cast<unsigned char>(std::clamp(aspect, 1, 255));
    if (::pwrite(file_.fd(), lsd, 4, 6) != 4 || ::pwrite(file_.fd(), &aspect_byte, 1, 12) != 1) {
        *error = "cannot finish recording " + shown(path_) + ": " + why_cannot_write(errno);
        file_.discard();
        return false;
    }
    std::string why;
    if (!file_.commit(&why)) {
        *error = "cannot finish recording " + shown(path_) + ": " + why;
        return false;
    }
    return true;
}

bool GifRecorder::failed() const {
    return impl_->failed;
}
int GifRecorder::failed_errno() const {
    return impl_->failed_errno;
}

void GifRecorder::abandon() {
    if (impl_->gif) {
        int err = 0;
        EGifCloseFile(impl_->gif, &err);
        impl_->gif = nullptr;
    }
    file_.discard();
}

}  // namespace host

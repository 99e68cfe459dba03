#include "platform/render/ImageCodecs.h"

#include <librsvg/rsvg.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <optional>
#include <semaphore>
#include <utility>
#include <vector>

#include <jpeglib.h>
// For the restart marker reader, which the decoder wraps to know which interval it reads.
#include <jpegint.h>
#include <png.h>

namespace render::codecs {

bool withinPixelLimit(double width, double height, uint64_t limit) {
    if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height)) return false;
    // Both below the limit first, so the product cannot overflow what a double holds exactly.
    double w = std::ceil(width), h = std::ceil(height);
    return w <= double(limit) && h <= double(limit) && w * h <= double(limit);
}

bool withinPictureLimits(double width, double height, uint64_t limit) {
    return withinPixelLimit(width, height, limit) && width <= kMaxPictureSide && height <= kMaxPictureSide;
}

uint64_t jpegDecoderBytes(uint64_t maxPixels) {
    // A component's blocks are padded to whole units of up to four blocks (32 pixels) a side:
    // at most 31 pixels more on each side, which adds most to the longest, thinnest picture.
    const uint64_t thinnest = (maxPixels + kMaxPictureSide - 1) / kMaxPictureSide;
    const uint64_t padded = maxPixels + 31 * (uint64_t(kMaxPictureSide) + thinnest) + 31 * 31;
    return 4 * 2 * padded + kJpegWorkingBytes;
}

Kind sniff(std::string_view bytes) {
    if (bytes.size() >= 8 && bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) return Kind::PNG;
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xFF\xD8\xFF") return Kind::JPEG;
    if (bytes.size() >= 6 && (bytes.substr(0, 6) == "GIF87a" || bytes.substr(0, 6) == "GIF89a")) return Kind::GIF;
    std::string_view head = bytes.substr(0, 4096);
    if (head.substr(0, 3) == "\xEF\xBB\xBF") head.remove_prefix(3);
    size_t start = head.find_first_not_of(" \t\r\n");
    if (start != std::string_view::npos && head[start] == '<' && head.find("<svg") != std::string_view::npos)
        return Kind::SVG;
    return Kind::Unknown;
}

// Sources ------------------------------------------------------------------------------------------

namespace {

std::atomic<uint64_t> bytesFromFiles{0};

// Bytes in memory as a source.
class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
    size_t read(unsigned char* into, size_t size) override {
        size = std::min(size, bytes_.size());
        std::memcpy(into, bytes_.data(), size);
        bytes_.remove_prefix(size);
        return size;
    }
    size_t peek(uint64_t offset, unsigned char* into, size_t size) override {
        if (offset >= bytes_.size()) return 0;
        size = std::min<uint64_t>(size, bytes_.size() - offset);
        std::memcpy(into, bytes_.data() + offset, size);
        return size;
    }

private:
    std::string_view bytes_;
};

}  // namespace

size_t FileSource::readFile(unsigned char* into, size_t size) {
    size_t got = 0;
    while (got < size && left_ > 0) {
        const ssize_t n = ::read(fd_, into + got, size_t(std::min<uint64_t>(size - got, left_)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            left_ = 0;  // an error or an early end: the file ends here
            break;
        }
        got += size_t(n);
        left_ -= uint64_t(n);
    }
    at_ += got;
    bytesFromFiles.fetch_add(got);
    return got;
}

size_t FileSource::peek(uint64_t offset, unsigned char* into, size_t size) {
    // Head bytes not given yet come first; the file's bytes follow them.
    const size_t fromHead = offset < headSize_ - headGiven_ ? std::min<size_t>(size, headSize_ - headGiven_ - offset) : 0;
    if (fromHead > 0) std::memcpy(into, head_ + headGiven_ + offset, fromHead);
    size_t got = fromHead;
    uint64_t ahead = offset + fromHead - (headSize_ - headGiven_);
    while (got < size && ahead < left_) {
        const ssize_t n = ::pread(fd_, into + got, size_t(std::min<uint64_t>(size - got, left_ - ahead)), off_t(at_ + ahead));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += size_t(n);
        ahead += uint64_t(n);
    }
    bytesFromFiles.fetch_add(got - fromHead);
    return got;
}

std::string_view FileSource::head(size_t size) {
    size = std::min(size, kHeadBytes);
    if (headGiven_ == 0 && headSize_ < size) headSize_ += readFile(head_ + headSize_, size - headSize_);
    return {reinterpret_cast<const char*>(head_), std::min(size, headSize_)};
}

size_t FileSource::read(unsigned char* into, size_t size) {
    size_t got = std::min(size, headSize_ - headGiven_);
    std::memcpy(into, head_ + headGiven_, got);
    headGiven_ += got;
    return got + readFile(into + got, size - got);
}

uint64_t fileBytesRead() { return bytesFromFiles.load(); }

// PNG ---------------------------------------------------------------------------------------------

PixelSize reducedSize(PixelSize raw, bool turned, PixelSize fit) {
    if (!fit.any() || !raw.any()) return raw;
    if (turned) std::swap(fit.width, fit.height);
    const double factor = std::max(double(fit.width) / raw.width, double(fit.height) / raw.height);
    if (factor >= 1) return raw;
    auto side = [&](int length) { return std::clamp(int(std::ceil(length * factor - 1e-9)), 1, length); };
    return {side(raw.width), side(raw.height)};
}

SurfacePtr resample(cairo_surface_t* surface, PixelSize size) {
    if (!size.any()) return nullptr;
    SurfacePtr out = adoptSurface(cairo_image_surface_create(cairo_image_surface_get_format(surface), size.width, size.height));
    if (!out) return nullptr;
    cairo_t* cr = cairo_create(out.get());
    cairo_scale(cr, double(size.width) / cairo_image_surface_get_width(surface),
                double(size.height) / cairo_image_surface_get_height(surface));
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    // GOOD averages every source pixel a target pixel covers when shrinking.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    return drawn ? out : nullptr;
}

namespace {

// `decoded` with its pixels reduced for `fit` when they are more than it needs.
Decoded reducedFor(Decoded decoded, bool turned, PixelSize fit) {
    if (!decoded.surface) return decoded;
    const PixelSize have{cairo_image_surface_get_width(decoded.surface.get()),
                         cairo_image_surface_get_height(decoded.surface.get())};
    const PixelSize want = reducedSize(decoded.raw, turned, fit);
    if (want.width < have.width || want.height < have.height) decoded.surface = resample(decoded.surface.get(), want);
    return decoded;
}

std::counting_semaphore<kMaxConcurrentDecodes>& decodeSlots() {
    static std::counting_semaphore<kMaxConcurrentDecodes> slots(kMaxConcurrentDecodes);
    return slots;
}
std::counting_semaphore<kMaxConcurrentSmallDecodes>& smallDecodeSlots() {
    static std::counting_semaphore<kMaxConcurrentSmallDecodes> slots(kMaxConcurrentSmallDecodes);
    return slots;
}

std::atomic<uint64_t> decodes{0};
std::atomic<int> waiting{0};

// The scans of the JPEG in `bytes`, counted from its markers (below), up to one past `most`.
int jpegScans(std::string_view bytes, int most);

}  // namespace

bool decodesQuickly(std::string_view bytes) {
    const std::optional<Header> header = readHeader(bytes, kMaxPixels);
    if (!header) return true;
    const uint64_t pixels = std::max<uint64_t>(1, uint64_t(header->raw.width) * uint64_t(header->raw.height));
    if (pixels > kMaxSmallPicturePixels) return false;
    if (sniff(bytes) != Kind::JPEG) return true;
    // A JPEG's decoder passes over its blocks once a scan, so its work is its pixels times its
    // scans. Where even the most scans a decode reads stay within a small decode's work, there is
    // nothing to count: past that bound the decoder refuses it before reading any.
    const uint64_t mostScans = kMaxSmallDecodeWork / pixels;
    if (mostScans >= uint64_t(kMaxJpegScans)) return true;
    return jpegScans(bytes, int(mostScans)) <= int(mostScans);
}

DecodeSlot::DecodeSlot(Lane lane) : lane_(lane) {
    waiting.fetch_add(1);
    if (lane_ == Lane::Small)
        smallDecodeSlots().acquire();
    else
        decodeSlots().acquire();
    waiting.fetch_sub(1);
    decodes.fetch_add(1);
}
DecodeSlot::~DecodeSlot() {
    if (lane_ == Lane::Small)
        smallDecodeSlots().release();
    else
        decodeSlots().release();
}

uint64_t decodesStarted() { return decodes.load(); }
int decodesWaiting() { return waiting.load(); }

// PNG ---------------------------------------------------------------------------------------------

namespace {

// A PNG read row by row with libpng and reduced to `want` pixels as its rows arrive: each pixel
// kept is the average of the block of pixels it stands for, so no more than a row of the
// picture is held. Pixels come out as Cairo's own reader makes them (ARGB32 with alpha or a
// transparent colour, else RGB24). An interlaced picture is read through all its passes, its
// rows taken from the last one, which holds every other row whole: `want` must then be at most
// half its height. `read` gives libpng the picture's bytes from its start.
struct PngRows {
    png_structp png = nullptr;
    png_infop info = nullptr;
    cairo_surface_t* surface = nullptr;
    ~PngRows() {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        if (surface) cairo_surface_destroy(surface);
    }
};

// The vectors are the caller's, so that nothing with a destructor lives between libpng's setjmp
// and its longjmp.
bool readPngReduced(PngRows& rows, png_rw_ptr read, void* closure, PixelSize want, std::vector<unsigned char>& line,
                    std::vector<uint32_t>& sums, std::vector<int>& column) {
    png_structp png = rows.png;
    png_infop info = rows.info;
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, closure, read);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    const int colour = png_get_color_type(png, info);
    const bool alpha = (colour & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    if (!alpha) png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * 4) return false;
    rows.surface = cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, want.width, want.height);
    if (cairo_surface_status(rows.surface) != CAIRO_STATUS_SUCCESS) return false;
    cairo_surface_flush(rows.surface);
    unsigned char* out = cairo_image_surface_get_data(rows.surface);
    const size_t stride = size_t(cairo_image_surface_get_stride(rows.surface));
    line.assign(size_t(width) * 4, 0);
    // Premultiplied sums of each kept pixel's block (four channels) and how many pixels it had.
    sums.assign(size_t(want.width) * 5, 0);
    column.assign(width, 0);
    for (png_uint_32 x = 0; x < width; ++x) column[x] = int(uint64_t(x) * uint64_t(want.width) / width);
    auto keptRow = [&](png_uint_32 y) { return int(uint64_t(y) * uint64_t(want.height) / height); };
    int current = 0;
    auto flush = [&](int target) {
        auto* pixels = reinterpret_cast<uint32_t*>(out + size_t(target) * stride);
        for (int x = 0; x < want.width; ++x) {
            uint32_t* s = &sums[size_t(x) * 5];
            const uint32_t n = std::max<uint32_t>(s[4], 1), half = n / 2;
            pixels[x] = ((s[3] + half) / n) << 24 | ((s[0] + half) / n) << 16 | ((s[1] + half) / n) << 8 | ((s[2] + half) / n);
            if (!alpha) pixels[x] |= 0xff000000u;
        }
        // A kept row no row of the last pass fell in (the odd last row of an interlaced
        // picture) repeats the one above it.
        if (target > 0 && sums[4] == 0 && want.width > 0)
            std::memcpy(pixels, out + size_t(target - 1) * stride, size_t(want.width) * 4);
        std::fill(sums.begin(), sums.end(), 0);
    };
    for (int pass = 0; pass < passes; ++pass) {
        const bool last = pass == passes - 1;
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png, line.data(), nullptr);
            // Rows of the last pass of an interlaced picture are the odd ones.
            if (!last || (passes > 1 && (y & 1) == 0)) continue;
            const int target = keptRow(y);
            while (current < target) flush(current++);
            for (png_uint_32 x = 0; x < width; ++x) {
                const unsigned char* p = &line[size_t(x) * 4];
                uint32_t* s = &sums[size_t(column[x]) * 5];
                const uint32_t a = p[3];
                // Cairo keeps colours multiplied by their alpha.
                s[0] += (p[0] * a + 127) / 255;
                s[1] += (p[1] * a + 127) / 255;
                s[2] += (p[2] * a + 127) / 255;
                s[3] += a;
                s[4] += 1;
            }
        }
    }
    while (current < want.height) flush(current++);
    cairo_surface_mark_dirty(rows.surface);
    return true;
}

}  // namespace

Decoded decodePNG(ByteSource& source, PixelSize fit, uint64_t maxPixels) {
    // The size stands in the header chunk, which comes first: signature, length, "IHDR", width
    // and height as big-endian 32-bit numbers, then depth, colour type, compression, filter and
    // interlace method. It is read, and the size checked, before any more.
    struct Reader {
        ByteSource& source;
        unsigned char header[29];
        size_t headerLeft = 0;
    } reader{source, {}, 0};
    const size_t headerSize = source.read(reader.header, sizeof reader.header);
    if (headerSize < sizeof reader.header || std::memcmp(reader.header + 12, "IHDR", 4) != 0) return {};
    auto number = [&](size_t at) {
        uint64_t value = 0;
        for (size_t i = 0; i < 4; ++i) value = (value << 8) | reader.header[at + i];
        return value;
    };
    if (!withinPictureLimits(double(number(16)), double(number(20)), maxPixels)) return {};
    reader.headerLeft = sizeof reader.header;
    const PixelSize raw{int(number(16)), int(number(20))};
    const PixelSize want = reducedSize(raw, false, fit);
    // A picture read for fewer pixels than it has is reduced as its rows are read, so that it
    // never takes the memory of its whole size (a large photo in a grid of thumbnails). Only
    // an interlaced picture reduced by less than half is read whole first.
    const bool interlaced = reader.header[28] != 0;
    if (want != raw && !(interlaced && want.height * 2 > raw.height)) {
        PngRows rows;
        // Errors end the reading quietly, as an unreadable picture does.
        rows.png = png_create_read_struct(
            PNG_LIBPNG_VER_STRING, nullptr, [](png_structp png, png_const_charp) { png_longjmp(png, 1); },
            [](png_structp, png_const_charp) {});
        rows.info = rows.png ? png_create_info_struct(rows.png) : nullptr;
        if (!rows.info) return {};
        auto readRows = [](png_structp png, png_bytep out, png_size_t length) {
            auto* r = static_cast<Reader*>(png_get_io_ptr(png));
            const size_t fromHeader = std::min<size_t>(length, r->headerLeft);
            std::memcpy(out, r->header + (sizeof r->header - r->headerLeft), fromHeader);
            r->headerLeft -= fromHeader;
            if (fromHeader < length && r->source.read(out + fromHeader, length - fromHeader) != length - fromHeader)
                png_error(png, "the picture ends early");
        };
        std::vector<unsigned char> line;
        std::vector<uint32_t> sums;
        std::vector<int> column;
        if (!readPngReduced(rows, readRows, &reader, want, line, sums, column)) return {};
        Decoded decoded;
        decoded.surface = adoptSurface(std::exchange(rows.surface, nullptr));
        decoded.raw = raw;
        return decoded;
    }
    auto read = [](void* closure, unsigned char* out, unsigned int length) -> cairo_status_t {
        auto* r = static_cast<Reader*>(closure);
        const size_t fromHeader = std::min<size_t>(length, r->headerLeft);
        std::memcpy(out, r->header + (sizeof r->header - r->headerLeft), fromHeader);
        r->headerLeft -= fromHeader;
        // A short read ends the decode: libpng reads nothing further.
        if (fromHeader < length && r->source.read(out + fromHeader, length - fromHeader) != length - fromHeader)
            return CAIRO_STATUS_READ_ERROR;
        return CAIRO_STATUS_SUCCESS;
    };
    Decoded decoded;
    decoded.surface = adoptSurface(cairo_image_surface_create_from_png_stream(read, &reader));
    if (!decoded.surface) return {};
    decoded.raw = {cairo_image_surface_get_width(decoded.surface.get()), cairo_image_surface_get_height(decoded.surface.get())};
    return reducedFor(std::move(decoded), false, fit);
}

Decoded decodePNG(std::string_view bytes, PixelSize fit, uint64_t maxPixels) {
    MemorySource source(bytes);
    return decodePNG(source, fit, maxPixels);
}

std::string encodePNG(cairo_surface_t* surface) {
    std::string out;
    auto write = [](void* closure, const unsigned char* data, unsigned int length) -> cairo_status_t {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
    };
    if (cairo_surface_write_to_png_stream(surface, write, &out) != CAIRO_STATUS_SUCCESS) return {};
    return out;
}

std::string encodePNGQuickly(cairo_surface_t* surface) {
    if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) return {};
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    const unsigned char* pixels = cairo_image_surface_get_data(surface);
    if (!pixels || width <= 0 || height <= 0 || (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24))
        return encodePNG(surface);

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return {};
    }
    std::string out;
    std::vector<unsigned char> row(size_t(width) * 4);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t length) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), length);
        },
        nullptr);
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const bool opaque = format == CAIRO_FORMAT_RGB24;
    for (int y = 0; y < height; ++y) {
        const auto* source = reinterpret_cast<const uint32_t*>(pixels + size_t(y) * size_t(stride));
        for (int x = 0; x < width; ++x) {
            uint32_t pixel = source[x];
            unsigned alpha = opaque ? 255 : pixel >> 24;
            unsigned r = (pixel >> 16) & 0xff, g = (pixel >> 8) & 0xff, b = pixel & 0xff;
            // Cairo keeps colours multiplied by their alpha; PNG keeps them plain.
            if (alpha != 0 && alpha != 255) {
                r = (r * 255 + alpha / 2) / alpha;
                g = (g * 255 + alpha / 2) / alpha;
                b = (b * 255 + alpha / 2) / alpha;
            }
            unsigned char* target = &row[size_t(x) * 4];
            target[0] = static_cast<unsigned char>(std::min(r, 255u));
            target[1] = static_cast<unsigned char>(std::min(g, 255u));
            target[2] = static_cast<unsigned char>(std::min(b, 255u));
            target[3] = static_cast<unsigned char>(alpha);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// JPEG --------------------------------------------------------------------------------------------

namespace {

void jpegFail(j_common_ptr info);

std::atomic<double> flatDecodeSeconds{-1};

// Processor time this thread has used, in seconds.
double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Bounds the work of a JPEG decode. A progressive JPEG may hold any number of scans, each a pass
// over every block of its components, and libjpeg reads them all before the first row: a few
// hundred kilobytes of scans that say nothing (end-of-band runs) would hold a decode for a
// minute. Past kMaxJpegScans scans, kMaxJpegScanBlocks blocks read over all scans, or the time
// budget, the picture fails as an unreadable one does. libjpeg calls the check before each
// piece of input it reads and each row it gives.
struct JpegScanBudget {
    jpeg_progress_mgr manager;
    int scan = 0;
    uint64_t blocks = 0;
    double deadline = 0;  // in the thread's processor time
    bool overTime = false;

    // The deadline for a picture of `pixels`, from now.
    void start(uint64_t pixels) {
        const double flat = flatDecodeSeconds.load();
        deadline = threadSeconds() + (flat >= 0 ? flat : jpegDecodeSeconds(pixels));
    }

    static void check(j_common_ptr common) {
        auto* self = reinterpret_cast<JpegScanBudget*>(common->progress);
        if (threadSeconds() > self->deadline) {
            self->overTime = true;
            jpegFail(common);
        }
        if (!common->is_decompressor) return;
        auto* info = reinterpret_cast<j_decompress_ptr>(common);
        if (info->input_scan_number == self->scan) return;
        self->scan = info->input_scan_number;
        for (int i = 0; i < info->comps_in_scan; ++i)
            self->blocks += uint64_t(info->cur_comp_info[i]->width_in_blocks) * info->cur_comp_info[i]->height_in_blocks;
        if (self->scan > kMaxJpegScans || self->blocks > kMaxJpegScanBlocks) jpegFail(common);
    }
};

// The restart intervals a decode has read into and those it found corrupt data in. A scan of
// no restart markers is one interval.
struct JpegIntervals {
    int scan = 0;           // the scan `inScan` and `atLost` are of (0: none yet)
    uint64_t before = 0;    // intervals of the scans counted before it
    uint64_t inScan = 0;    // intervals of that scan
    bool atLost = false;    // whether the interval read now holds corrupt data
    uint64_t lost = 0;      // intervals holding corrupt data, over every scan
    jpeg_marker_parser_method readRestart = nullptr;  // libjpeg's own

    // Follows the decoder into the scan it reads now.
    void follow(j_decompress_ptr info) {
        if (info->input_scan_number == scan) return;
        before += inScan;
        scan = info->input_scan_number;
        const uint64_t units = uint64_t(info->MCUs_per_row) * info->MCU_rows_in_scan;
        inScan = info->restart_interval > 0 ? std::max<uint64_t>(1, (units + info->restart_interval - 1) / info->restart_interval) : 1;
        atLost = false;
    }
    uint64_t total() const { return std::max<uint64_t>(1, before + inScan); }
};

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    JpegScanBudget scans;
    int warnings = 0;
    JpegIntervals intervals;
};

void jpegFail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
// Warnings (level -1) are corrupt data libjpeg reads past. A few are a picture cut short or
// damaged in places; hundreds over most of its restart intervals are no picture: a head followed
// by zeros loses every interval and shows as stripes. So the warnings are weighed by the share of
// intervals they fell in: hundreds within a few intervals of thousands are a photo damaged in
// places, which shows, and a picture without restart markers (one interval) counts each.
void jpegWarning(j_common_ptr info, int level) {
    if (level >= 0) return;
    auto* error = reinterpret_cast<JpegError*>(info->err);
    JpegIntervals& intervals = error->intervals;
    if (info->is_decompressor) intervals.follow(reinterpret_cast<j_decompress_ptr>(info));
    if (!intervals.atLost) {
        intervals.atLost = true;
        ++intervals.lost;
    }
    ++error->warnings;
    if (double(error->warnings) * double(intervals.lost) / double(intervals.total()) > kMaxJpegWarnings) jpegFail(info);
}
// libjpeg's answer to a restart marker of another number than the next. One or two ahead, it
// keeps the intervals' places (empty ones for those lost); three to five ahead it takes the
// marker as the next one but counts on from the number it expected, so a run of lost intervals
// whose count is no multiple of eight leaves every later marker off by as much, each a warning;
// one or two behind, it skips to the next marker, and so to the picture's end. A marker that
// far off is taken as the next one, with one warning for the loss, and the count goes on from
// its own number.
boolean jpegResync(j_decompress_ptr info, int desired) {
    const int marker = info->unread_marker;
    if (marker >= JPEG_RST0 && marker <= JPEG_RST0 + 7 && ((marker - JPEG_RST0 - desired) & 7) >= 3) {
        (*info->err->emit_message)(reinterpret_cast<j_common_ptr>(info), -1);
        info->unread_marker = 0;
        info->marker->next_restart_num = marker - JPEG_RST0;  // libjpeg moves on to the one after
        return TRUE;
    }
    return jpeg_resync_to_restart(info, desired);
}
// libjpeg's reading of a restart marker, counted: what follows it is the next interval.
boolean jpegRestart(j_decompress_ptr info) {
    JpegIntervals& intervals = reinterpret_cast<JpegError*>(info->err)->intervals;
    intervals.follow(info);
    const boolean read = intervals.readRestart(info);
    if (read) intervals.atLost = false;
    return read;
}
void jpegNoMessage(j_common_ptr) {}

// libjpeg's errors, turned into a jump back to the caller's setjmp, and its warnings silenced.
jpeg_error_mgr* quietErrors(JpegError& error) {
    jpeg_error_mgr* manager = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegFail;
    error.manager.emit_message = jpegWarning;
    error.manager.output_message = jpegNoMessage;
    return manager;
}

uint32_t readU16(const unsigned char* p, bool little) { return little ? p[0] | (p[1] << 8) : (p[0] << 8) | p[1]; }
uint32_t readU32(const unsigned char* p, bool little) {
    return little ? p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24)
                  : (uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

bool isTurnedExif(int exif) { return exif >= 5 && exif <= 8; }

// The smallest scaled decode (n/8 of each side, n from 1 to 8) that still gives at least
// `want` pixels.
unsigned scaleEighths(JDIMENSION width, JDIMENSION height, PixelSize want) {
    for (unsigned n = 1; n < 8; ++n)
        if ((width * n + 7) / 8 >= JDIMENSION(want.width) && (height * n + 7) / 8 >= JDIMENSION(want.height)) return n;
    return 8;
}

// Where a JPEG is read from: bytes in memory, or a source read as libjpeg asks.
struct JpegInput {
    const unsigned char* data = nullptr;
    size_t size = 0;
    ByteSource* source = nullptr;
};

// libjpeg's source manager for a ByteSource, in libjpeg's own memory (it goes with the
// decompressor): a buffer's worth read at a time, and an end of picture made up where the
// bytes end, as libjpeg's file source does.
struct JpegStream {
    static constexpr size_t kBuffer = 64 * 1024;
    jpeg_source_mgr manager;
    ByteSource* source;
    bool ended;
    // Bytes the header may still take; none counted once it is read.
    std::optional<size_t> headerLeft;
    JOCTET buffer[kBuffer];

    static void start(j_decompress_ptr) {}
    static boolean fill(j_decompress_ptr info) {
        auto* self = reinterpret_cast<JpegStream*>(info->src);
        const size_t want = self->headerLeft ? std::min(kBuffer, *self->headerLeft) : kBuffer;
        size_t got = self->ended || want == 0 ? 0 : self->source->read(self->buffer, want);
        if (self->headerLeft) *self->headerLeft -= got;
        if (got == 0) {
            self->ended = true;
            self->buffer[0] = 0xFF;
            self->buffer[1] = JPEG_EOI;
            got = 2;
        }
        self->manager.next_input_byte = self->buffer;
        self->manager.bytes_in_buffer = got;
        return TRUE;
    }
    static void skip(j_decompress_ptr info, long count) {
        auto* self = reinterpret_cast<JpegStream*>(info->src);
        while (count > 0 && size_t(count) > self->manager.bytes_in_buffer) {
            count -= long(self->manager.bytes_in_buffer);
            fill(info);
            if (self->ended) return;  // skipped past the end: what is left is the end made up
        }
        if (count <= 0) return;
        self->manager.next_input_byte += count;
        self->manager.bytes_in_buffer -= size_t(count);
    }
    static void end(j_decompress_ptr) {}

    static void install(jpeg_decompress_struct& info, ByteSource& source) {
        auto* self = static_cast<JpegStream*>(
            (*info.mem->alloc_large)(reinterpret_cast<j_common_ptr>(&info), JPOOL_PERMANENT, sizeof(JpegStream)));
        self->manager.init_source = start;
        self->manager.fill_input_buffer = fill;
        self->manager.skip_input_data = skip;
        self->manager.resync_to_restart = jpeg_resync_to_restart;
        self->manager.term_source = end;
        self->manager.bytes_in_buffer = 0;
        self->manager.next_input_byte = nullptr;
        self->source = &source;
        self->ended = false;
        new (&self->headerLeft) std::optional<size_t>(kMaxJpegHeaderBytes);
        info.src = &self->manager;
    }
    static void headerRead(jpeg_decompress_struct& info) { reinterpret_cast<JpegStream*>(info.src)->headerLeft.reset(); }
};

// Reads the header of the JPEG in `input` into `info` (created here; its errors jump to the
// caller's setjmp) and its EXIF orientation into `*exif`; false when it has more than
// `maxPixels` pixels.
bool readJpegHeader(jpeg_decompress_struct& info, const JpegInput& input, uint64_t maxPixels, int* exif) {
    jpeg_create_decompress(&info);
    JpegIntervals& intervals = reinterpret_cast<JpegError*>(info.err)->intervals;
    intervals.readRestart = info.marker->read_restart_marker;
    info.marker->read_restart_marker = jpegRestart;
    JpegScanBudget& scans = reinterpret_cast<JpegError*>(info.err)->scans;
    scans = JpegScanBudget{};
    scans.manager.progress_monitor = JpegScanBudget::check;
    // Until the header is read, the budget of a picture of the most pixels of its path; then
    // the one of the pixels it declares.
    scans.start(maxPixels);
    info.progress = &scans.manager;
    // The header is looked for in its first kMaxJpegHeaderBytes only: a start marker followed by
    // anything but markers (a file of zeros) is not read to its end.
    const size_t headerSize = std::min(input.size, kMaxJpegHeaderBytes);
    if (input.source)
        JpegStream::install(info, *input.source);
    else
        jpeg_mem_src(&info, input.data, static_cast<unsigned long>(headerSize));
    info.src->resync_to_restart = jpegResync;
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&info, TRUE);
    if (input.source) {
        JpegStream::headerRead(info);
    } else if (headerSize < input.size) {
        // The rest of the bytes follow on from where the header ended, in the same buffer.
        const JOCTET* at = info.src->next_input_byte;
        if (at < input.data || at > input.data + headerSize) return false;
        info.src->bytes_in_buffer = input.size - size_t(at - input.data);
    }
    if (!withinPictureLimits(info.image_width, info.image_height, maxPixels) || info.arith_code) return false;
    scans.start(uint64_t(info.image_width) * info.image_height);
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next)
        if (marker->marker == JPEG_APP0 + 1)
            *exif = exifOrientation(std::string_view(reinterpret_cast<const char*>(marker->data), marker->data_length));
    return true;
}

// Counts a JPEG's scans from its markers, fed its bytes in order from within a scan's coded
// data: each start of scan counts, the segments of other markers are skipped, and the count is
// known at the end of the picture or once it passes its bound. Coded data holds no marker but
// restarts: a 0xFF there is followed by a stuffed zero.
class JpegScanCounter {
public:
    JpegScanCounter(int scans, int most) : scans_(scans), most_(most) {}
    // Takes the next bytes; false once the count is known.
    bool feed(const unsigned char* bytes, size_t size) {
        const unsigned char* end = bytes + size;
        while (bytes < end && !done()) {
            switch (state_) {
            case State::Data: {
                const void* mark = std::memchr(bytes, 0xFF, size_t(end - bytes));
                if (!mark) return true;
                bytes = static_cast<const unsigned char*>(mark) + 1;
                state_ = State::Marker;
                break;
            }
            case State::Marker: {
                ++marks_;
                const unsigned char marker = *bytes++;
                if (marker == 0xFF) break;  // fill before a marker
                state_ = State::Data;
                // A stuffed zero, a restart, or a marker without a segment.
                if (marker == 0x00 || (marker >= 0xD0 && marker <= 0xD8) || marker == 0x01) break;
                if (marker == 0xD9) {
                    ended_ = true;
                    break;
                }
                if (marker == 0xDA) ++scans_;
                state_ = State::LengthHigh;
                break;
            }
            case State::LengthHigh:
                skip_ = size_t(*bytes++) << 8;
                state_ = State::LengthLow;
                break;
            case State::LengthLow:
                skip_ |= *bytes++;
                skip_ = skip_ >= 2 ? skip_ - 2 : 0;
                state_ = State::Segment;
                break;
            case State::Segment: {
                const size_t taken = std::min(skip_, size_t(end - bytes));
                bytes += taken;
                skip_ -= taken;
                if (skip_ == 0) state_ = State::Data;
                break;
            }
            }
        }
        return !done();
    }
    int scans() const { return scans_; }
    // The 0xFF bytes read so far: a picture's coded data holds about one in 256 of its bytes.
    uint64_t marks() const { return marks_; }

private:
    bool done() const { return ended_ || scans_ > most_; }
    enum class State { Data, Marker, LengthHigh, LengthLow, Segment };
    State state_ = State::Data;
    size_t skip_ = 0;
    int scans_, most_;
    uint64_t marks_ = 0;
    bool ended_ = false;
};

int jpegScans(std::string_view bytes, int most) {
    // From the start marker on: the segments before the first scan are skipped by their lengths.
    // The count may run on the main thread (the lane is chosen where the bytes land), so bytes
    // that are mostly marks (runs of 0xFF, stuffed zeros), which no sound picture of this size
    // holds, are not read through: they count as past `most`.
    constexpr uint64_t kMostMarks = uint64_t(1) << 20;
    constexpr size_t kPiece = 64 * 1024;
    JpegScanCounter counter(0, most);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    for (size_t at = 0; at < bytes.size(); at += kPiece) {
        if (!counter.feed(data + at, std::min(kPiece, bytes.size() - at))) break;
        if (counter.marks() > kMostMarks) return most + 1;
    }
    return counter.scans();
}

// Whether the JPEG whose header `info` read holds at most kMaxJpegScans scans, counted from the
// markers that follow, before any is decoded. A picture of one scan with every component is
// read in one pass and nothing after it is looked at; only one of several scans, which libjpeg
// reads whole before its first row, is counted through to its end.
bool jpegScansWithinBound(jpeg_decompress_struct& info) {
    if (!info.progressive_mode && info.comps_in_scan == info.num_components) return true;
    JpegScanCounter counter(1, kMaxJpegScans);
    if (!counter.feed(info.src->next_input_byte, info.src->bytes_in_buffer)) return counter.scans() <= kMaxJpegScans;
    if (info.src->fill_input_buffer == JpegStream::fill) {
        auto* stream = reinterpret_cast<JpegStream*>(info.src);
        if (!stream->ended) {
            std::vector<unsigned char> ahead(JpegStream::kBuffer);
            for (uint64_t at = 0;;) {
                const size_t got = stream->source->peek(at, ahead.data(), ahead.size());
                if (got == 0 || !counter.feed(ahead.data(), got)) break;
                at += got;
            }
        }
    }
    return counter.scans() <= kMaxJpegScans;
}

// Starts decoding rows at `want` pixels (to the nearest eighth), in RGB or, for CMYK and YCCK
// pictures, CMYK (`*cmyk`); false when the rows would pass the largest Cairo surface, when the
// picture has more scans than the bound, or when its decoder would hold more memory than a
// decoder of the largest picture of `maxPixels` needs.
bool startJpegRows(jpeg_decompress_struct& info, PixelSize want, uint64_t maxPixels, bool* cmyk) {
    info.scale_num = scaleEighths(info.image_width, info.image_height, want);
    info.scale_denom = 8;
    *cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = *cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_calc_output_dimensions(&info);
    if (info.output_width > 32767 || info.output_height > 32767 || !jpegScansWithinBound(info)) return false;
    // libjpeg holds a picture of several scans as coefficients until the last one is read; past
    // this it would need a backing store, which it does not have, and fails.
    info.mem->max_memory_to_use = long(jpegDecoderBytes(maxPixels));
    jpeg_start_decompress(&info);
    return true;
}

// The red, green and blue of pixel `x` in a decoded row.
void jpegPixel(const unsigned char* row, size_t x, bool cmyk, unsigned* r, unsigned* g, unsigned* b) {
    if (cmyk) {
        // Adobe writes CMYK JPEGs inverted: each value is already 255 - ink.
        const unsigned k = row[x * 4 + 3];
        *r = row[x * 4] * k / 255;
        *g = row[x * 4 + 1] * k / 255;
        *b = row[x * 4 + 2] * k / 255;
    } else {
        *r = row[x * 3];
        *g = row[x * 3 + 1];
        *b = row[x * 3 + 2];
    }
}

// Decodes into a new RGB24 surface (`*out`, destroyed here on failure), n/8 of the size when a
// smaller decode still covers `fit`. No C++ objects live on the stack between setjmp and
// longjmp.
bool decodeJpegInto(const JpegInput& input, PixelSize fit, uint64_t maxPixels, cairo_surface_t** out, PixelSize* raw,
                    int* exif, bool* overTime) {
    jpeg_decompress_struct info;
    JpegError error;
    info.err = quietErrors(error);
    JSAMPARRAY row = nullptr;
    *out = nullptr;
    if (setjmp(error.jump)) {
        *overTime = error.scans.overTime;
        jpeg_destroy_decompress(&info);
        if (*out) cairo_surface_destroy(*out);
        *out = nullptr;
        return false;
    }
    if (!readJpegHeader(info, input, maxPixels, exif)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    raw->width = static_cast<int>(info.image_width);
    raw->height = static_cast<int>(info.image_height);
    bool cmyk = false;
    if (!startJpegRows(info, reducedSize(*raw, isTurnedExif(*exif), fit), maxPixels, &cmyk)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    const int width = static_cast<int>(info.output_width);
    *out = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, static_cast<int>(info.output_height));
    if (cairo_surface_status(*out) != CAIRO_STATUS_SUCCESS) {
        jpeg_destroy_decompress(&info);
        cairo_surface_destroy(*out);
        *out = nullptr;
        return false;
    }
    cairo_surface_flush(*out);
    unsigned char* pixels = cairo_image_surface_get_data(*out);
    const size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(*out));
    row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                    info.output_width * info.output_components, 1);
    while (info.output_scanline < info.output_height) {
        unsigned y = info.output_scanline;
        jpeg_read_scanlines(&info, row, 1);
        auto* target = reinterpret_cast<uint32_t*>(pixels + size_t(y) * stride);
        const unsigned char* in = row[0];
        for (int x = 0; x < width; ++x) {
            unsigned r, g, b;
            jpegPixel(in, static_cast<size_t>(x), cmyk, &r, &g, &b);
            target[x] = 0xff000000u | (r << 16) | (g << 8) | b;
        }
    }
    // Bytes in memory are read to the picture's end; a source is read no further than its rows:
    // what follows them in a file is nothing the picture needs.
    if (!input.source) jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    cairo_surface_mark_dirty(*out);
    return true;
}

// Encodes RGB24/ARGB32 pixels row by row, so that no copy of the whole picture is made.
bool encodeJpegFrom(const unsigned char* data, size_t stride, int width, int height, int quality, unsigned char** out,
                    unsigned long* outSize) {
    jpeg_compress_struct info;
    JpegError error;
    info.err = quietErrors(error);
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, out, outSize);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                               static_cast<JDIMENSION>(width) * 3, 1);
    while (info.next_scanline < info.image_height) {
        const unsigned char* in = data + size_t(info.next_scanline) * stride;
        for (int x = 0; x < width; ++x) {
            uint32_t value;
            std::memcpy(&value, in + size_t(x) * 4, 4);
            // Premultiplied colour without its alpha: transparency becomes black.
            row[0][x * 3] = (value >> 16) & 0xff;
            row[0][x * 3 + 1] = (value >> 8) & 0xff;
            row[0][x * 3 + 2] = value & 0xff;
        }
        jpeg_write_scanlines(&info, row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

// A compressor's output appended to a text in pieces: unlike jpeg_mem_dest's buffer, it stays
// sound whatever point a failure jumps out from.
struct TextDestination {
    jpeg_destination_mgr manager;
    std::string* text;
    JOCTET buffer[16384];

    static void start(j_compress_ptr info) {
        auto* self = reinterpret_cast<TextDestination*>(info->dest);
        self->manager.next_output_byte = self->buffer;
        self->manager.free_in_buffer = sizeof self->buffer;
    }
    static boolean flush(j_compress_ptr info) {
        auto* self = reinterpret_cast<TextDestination*>(info->dest);
        self->text->append(reinterpret_cast<const char*>(self->buffer), sizeof self->buffer);
        start(info);
        return TRUE;
    }
    static void finish(j_compress_ptr info) {
        auto* self = reinterpret_cast<TextDestination*>(info->dest);
        self->text->append(reinterpret_cast<const char*>(self->buffer), sizeof self->buffer - self->manager.free_in_buffer);
    }
};

// Decodes a JPEG and encodes its rows again as they come, so that only a row of pixels is held
// at a time. The pixels are those decodeJpegInto gives and encodeJpegFrom reads. False when the
// bytes are no JPEG decodeJpegInto reads, or when its EXIF orientation asks for the picture to be
// turned or mirrored first (`*whole` is then set): that needs every pixel.
bool reencodeJpegRows(const unsigned char* data, size_t size, int quality, std::string* out, bool* whole) {
    jpeg_decompress_struct in;
    jpeg_compress_struct info;
    TextDestination destination;
    destination.manager.init_destination = TextDestination::start;
    destination.manager.empty_output_buffer = TextDestination::flush;
    destination.manager.term_destination = TextDestination::finish;
    destination.text = out;
    JpegError error;
    in.err = quietErrors(error);
    info.err = &error.manager;
    volatile bool encoding = false;
    if (setjmp(error.jump)) {
        if (encoding) jpeg_destroy_compress(&info);
        jpeg_destroy_decompress(&in);
        return false;
    }
    int exif = 1;
    if (!readJpegHeader(in, JpegInput{data, size, nullptr}, kMaxOutsidePixels, &exif) || exif != 1) {
        *whole = exif != 1;
        jpeg_destroy_decompress(&in);
        return false;
    }
    bool cmyk = false;
    if (!startJpegRows(in, {static_cast<int>(in.image_width), static_cast<int>(in.image_height)}, kMaxOutsidePixels,
                       &cmyk)) {
        jpeg_destroy_decompress(&in);
        return false;
    }
    jpeg_create_compress(&info);
    encoding = true;
    info.dest = &destination.manager;
    info.image_width = in.output_width;
    info.image_height = in.output_height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const JDIMENSION width = in.output_width;
    JSAMPARRAY source = (*in.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&in), JPOOL_IMAGE,
                                                width * in.output_components, 1);
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, width * 3, 1);
    while (in.output_scanline < in.output_height) {
        jpeg_read_scanlines(&in, source, 1);
        const unsigned char* p = source[0];
        for (JDIMENSION x = 0; x < width; ++x) {
            unsigned r, g, b;
            jpegPixel(p, x, cmyk, &r, &g, &b);
            row[0][x * 3] = static_cast<JSAMPLE>(r);
            row[0][x * 3 + 1] = static_cast<JSAMPLE>(g);
            row[0][x * 3 + 2] = static_cast<JSAMPLE>(b);
        }
        jpeg_write_scanlines(&info, row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    jpeg_finish_decompress(&in);
    jpeg_destroy_decompress(&in);
    return true;
}

int jpegQuality(double quality) {
    if (!std::isfinite(quality)) quality = 1;
    return std::max(1, static_cast<int>(std::lround(std::clamp(quality, 0.0, 1.0) * 100)));
}

}  // namespace

double jpegDecodeSeconds(uint64_t pixels) {
    return kJpegDecodeBaseSeconds + kJpegDecodeSecondsPerMegapixel * double(pixels) / 1e6;
}

double setJpegDecodeSeconds(double seconds) { return flatDecodeSeconds.exchange(seconds < 0 ? -1 : seconds); }

int exifOrientation(std::string_view app1) {
    // "Exif\0\0", then a TIFF header: byte order, 42, offset of the first directory.
    if (app1.size() < 14 || app1.substr(0, 6) != std::string_view("Exif\0\0", 6)) return 1;
    const auto* tiff = reinterpret_cast<const unsigned char*>(app1.data()) + 6;
    const size_t size = app1.size() - 6;
    bool little;
    if (tiff[0] == 'I' && tiff[1] == 'I') little = true;
    else if (tiff[0] == 'M' && tiff[1] == 'M') little = false;
    else return 1;
    if (readU16(tiff + 2, little) != 42) return 1;
    uint32_t directory = readU32(tiff + 4, little);
    if (directory > size || size - directory < 2) return 1;
    uint32_t count = readU16(tiff + directory, little);
    for (uint32_t i = 0; i < count; ++i) {
        size_t entry = size_t(directory) + 2 + size_t(i) * 12;
        if (entry + 12 > size) break;
        if (readU16(tiff + entry, little) == 0x0112) {
            uint32_t value = readU16(tiff + entry + 8, little);
            return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
        }
    }
    return 1;
}

namespace {

Decoded decodeJpegFrom(const JpegInput& input, PixelSize fit, uint64_t maxPixels) {
    Decoded decoded;
    cairo_surface_t* surface = nullptr;
    bool overTime = false;
    if (!decodeJpegInto(input, fit, maxPixels, &surface, &decoded.raw, &decoded.exif, &overTime)) {
        Decoded none;
        none.overTime = overTime;
        return none;
    }
    decoded.surface = adoptSurface(surface);
    if (!decoded.surface) return {};
    // The scaled decode comes in eighths; the rest of the way is a resample.
    const bool turned = isTurnedExif(decoded.exif);
    return reducedFor(std::move(decoded), turned, fit);
}

}  // namespace

namespace {

// The header of the JPEG in `bytes`, read as a decode reads it, and no further.
bool readJpegSize(std::string_view bytes, uint64_t maxPixels, PixelSize* raw, int* exif) {
    jpeg_decompress_struct info;
    JpegError error;
    info.err = quietErrors(error);
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    const bool within =
        readJpegHeader(info, JpegInput{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), nullptr},
                       maxPixels, exif);
    raw->width = static_cast<int>(info.image_width);
    raw->height = static_cast<int>(info.image_height);
    jpeg_destroy_decompress(&info);
    return within;
}

}  // namespace

namespace {

// The header of a PNG, JPEG or GIF picture as it stands, whatever size it declares (a JPEG's
// is read only when within `maxPixels`: `*within` says whether it was); nothing for other bytes
// and for a header cut short.
std::optional<Header> declaredHeader(std::string_view bytes, uint64_t maxPixels, bool* within) {
    Header header;
    *within = true;
    auto byte = [&](size_t at) { return uint32_t(static_cast<unsigned char>(bytes[at])); };
    switch (sniff(bytes)) {
    case Kind::PNG:
        // Signature, the chunk's length, "IHDR", then width and height big-endian.
        if (bytes.size() < 24 || bytes.substr(12, 4) != "IHDR") return std::nullopt;
        header.raw = {int(std::min<uint32_t>(byte(16) << 24 | byte(17) << 16 | byte(18) << 8 | byte(19), INT32_MAX)),
                      int(std::min<uint32_t>(byte(20) << 24 | byte(21) << 16 | byte(22) << 8 | byte(23), INT32_MAX))};
        break;
    case Kind::GIF:
        // The logical screen, little-endian, after the six bytes of the signature.
        if (bytes.size() < 10) return std::nullopt;
        header.raw = {int(byte(6) | byte(7) << 8), int(byte(8) | byte(9) << 8)};
        break;
    case Kind::JPEG:
        // A header that could not be read leaves no size.
        *within = readJpegSize(bytes, maxPixels, &header.raw, &header.exif);
        if (!header.raw.any()) return std::nullopt;
        break;
    default: return std::nullopt;
    }
    return header;
}

}  // namespace

std::optional<Header> readHeader(std::string_view bytes, uint64_t maxPixels) {
    bool within = true;
    const std::optional<Header> header = declaredHeader(bytes, maxPixels, &within);
    if (!header || !within || !withinPictureLimits(header->raw.width, header->raw.height, maxPixels)) return std::nullopt;
    return header;
}

bool declaresTooLarge(std::string_view bytes, uint64_t maxPixels) {
    bool within = true;
    const std::optional<Header> header = declaredHeader(bytes, maxPixels, &within);
    return header && !withinPictureLimits(header->raw.width, header->raw.height, maxPixels);
}

Decoded decodeJPEG(std::string_view bytes, PixelSize fit, uint64_t maxPixels) {
    return decodeJpegFrom(JpegInput{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), nullptr}, fit,
                          maxPixels);
}

Decoded decodeJPEG(ByteSource& source, PixelSize fit, uint64_t maxPixels) {
    return decodeJpegFrom(JpegInput{nullptr, 0, &source}, fit, maxPixels);
}

// GIF ---------------------------------------------------------------------------------------------

namespace {

// A source read in order through a buffer of its own, a byte at a time.
class ByteCursor {
public:
    explicit ByteCursor(ByteSource& source) : source_(source) {}

    // The next byte, into `out`; false where the bytes end.
    bool next(unsigned& out) {
        if (at_ == end_) {
            end_ = source_.read(buffer_, sizeof buffer_);
            at_ = 0;
            if (end_ == 0) return false;
        }
        out = buffer_[at_++];
        return true;
    }
    // The next `count` bytes, into `out`; false where the bytes end first.
    bool take(size_t count, std::string& out) {
        out.clear();
        for (unsigned byte; count > 0; --count) {
            if (!next(byte)) return false;
            out.push_back(char(byte));
        }
        return true;
    }
    bool skip(size_t count) {
        for (unsigned byte; count > 0; --count)
            if (!next(byte)) return false;
        return true;
    }

private:
    ByteSource& source_;
    unsigned char buffer_[4096];
    size_t at_ = 0, end_ = 0;
};

// The first frame of a GIF, read in order from its bytes. Every read checks that the bytes go
// on, so cut or hostile files end the reading early, never reading past the bytes, and nothing
// after the first frame is read.
class GifFrameReader {
public:
    explicit GifFrameReader(ByteSource& source) : bytes_(source) {}

    // Reads up to the first frame's pixel data: the canvas size, the colour table and the
    // transparent colour that apply to it, and where the frame lies. False when the bytes end
    // first or hold something that is no GIF.
    bool readToFrame() {
        std::string head;
        if (!bytes_.take(13, head)) return false;
        width = u16(head, 6);
        height = u16(head, 8);
        std::string global;
        if (!colourTable(u8(head, 10), global)) return false;
        // Extensions before the frame; a graphic control block may name its transparent colour.
        for (;;) {
            unsigned block = 0, label = 0;
            if (!bytes_.next(block)) return false;
            if (block == 0x2C) break;
            if (block != 0x21 || !bytes_.next(label)) return false;
            for (bool first = true;; first = false) {
                unsigned length = 0;
                if (!bytes_.next(length)) return false;
                if (length == 0) break;
                if (first && label == 0xF9 && length >= 4) {
                    std::string control;
                    if (!bytes_.take(length, control)) return false;
                    transparent = (u8(control, 0) & 1) ? int(u8(control, 3)) : -1;
                } else if (!bytes_.skip(length)) {
                    return false;
                }
            }
        }
        std::string frame;
        if (!bytes_.take(9, frame)) return false;
        left = u16(frame, 0);
        top = u16(frame, 2);
        frameWidth = u16(frame, 4);
        frameHeight = u16(frame, 6);
        const unsigned flags = u8(frame, 8);
        interlaced = (flags & 0x40) != 0;
        if (!colourTable(flags, table)) return false;
        if (table.empty()) table = std::move(global);
        // The smallest code size: 2 to 8 bits of colour, 1 taken as written by some encoders.
        if (table.empty() || !bytes_.next(minimumCodeSize)) return false;
        return minimumCodeSize >= 1 && minimumCodeSize <= 8;
    }

    // The frame's colour indexes in order, through `put`, until the frame is full or its data
    // ends (the rest stays as it was). `put` returns false to stop early.
    template <typename Put>
    void decodeIndexes(Put&& put) {
        constexpr unsigned kCodes = 4096;  // LZW codes are at most 12 bits
        std::vector<uint16_t> prefix(kCodes);
        std::vector<uint8_t> suffix(kCodes), string(kCodes + 1);
        const unsigned clear = 1u << minimumCodeSize, end = clear + 1;
        int size = minimumCodeSize + 1;
        unsigned next = clear + 2;
        int previous = -1;
        for (int code; (code = nextCode(size)) >= 0;) {
            if (unsigned(code) == clear) {
                size = minimumCodeSize + 1;
                next = clear + 2;
                previous = -1;
                continue;
            }
            if (unsigned(code) == end) return;
            if (previous < 0) {
                if (unsigned(code) > clear) return;  // the first code after a clear is a colour
                previous = code;
                if (!put(uint8_t(code))) return;
                continue;
            }
            // The code's string, last index first: a known code walks its prefixes; the next
            // code, not yet known, is the previous string and that string's first index.
            size_t length = 0;
            unsigned walk = unsigned(code);
            if (walk > next || (walk == next && next >= kCodes)) return;
            if (walk == next) {
                walk = unsigned(previous);
                length = 1;  // the first index, filled in below
            }
            size_t last = length;
            while (walk > clear) {
                string[last++] = suffix[walk];
                walk = prefix[walk];
            }
            string[last++] = uint8_t(walk);
            const uint8_t first = uint8_t(walk);
            if (length == 1) string[0] = first;
            if (next < kCodes) {
                prefix[next] = uint16_t(previous);
                suffix[next] = first;
                if (++next == (1u << size) && size < 12) ++size;
            }
            previous = code;
            while (last > 0)
                if (!put(string[--last])) return;
        }
    }

    unsigned width = 0, height = 0;                                 // the canvas
    unsigned left = 0, top = 0, frameWidth = 0, frameHeight = 0;  // the frame on it
    bool interlaced = false;
    std::string table;    // RGB triples
    int transparent = -1;  // the transparent colour's index, if any
    unsigned minimumCodeSize = 0;

private:
    static unsigned u8(const std::string& bytes, size_t at) { return static_cast<unsigned char>(bytes[at]); }
    static unsigned u16(const std::string& bytes, size_t at) { return u8(bytes, at) | (u8(bytes, at + 1) << 8); }

    // The colour table that `flags` announce, read into `out` (empty when there is none).
    bool colourTable(unsigned flags, std::string& out) {
        out.clear();
        if (!(flags & 0x80)) return true;
        return bytes_.take(size_t(3) << ((flags & 7) + 1), out);
    }

    // The next code of `size` bits, least significant bit first, across the data's sub-blocks;
    // -1 when the data ends.
    int nextCode(int size) {
        while (bitCount_ < size) {
            if (blockLeft_ == 0) {
                unsigned length = 0;
                if (ended_ || !bytes_.next(length) || length == 0) {
                    ended_ = true;
                    return -1;
                }
                blockLeft_ = length;
            }
            unsigned byte = 0;
            if (!bytes_.next(byte)) {
                ended_ = true;
                return -1;
            }
            bits_ |= uint32_t(byte) << bitCount_;
            bitCount_ += 8;
            --blockLeft_;
        }
        const int code = int(bits_ & ((1u << size) - 1));
        bits_ >>= size;
        bitCount_ -= size;
        return code;
    }

    ByteCursor bytes_;
    size_t blockLeft_ = 0;
    uint32_t bits_ = 0;
    int bitCount_ = 0;
    bool ended_ = false;
};

}  // namespace

Decoded decodeGIF(std::string_view bytes, PixelSize fit, uint64_t maxPixels) {
    MemorySource source(bytes);
    return decodeGIF(source, fit, maxPixels);
}

Decoded decodeGIF(ByteSource& source, PixelSize fit, uint64_t maxPixels) {
    GifFrameReader gif(source);
    if (!gif.readToFrame()) return {};
    // The canvas is the picture; the frame's own size bounds the work of decoding it.
    if (!withinPictureLimits(gif.width, gif.height, maxPixels)) return {};
    if (uint64_t(gif.frameWidth) * gif.frameHeight > maxPixels) return {};
    Decoded decoded;
    // A new surface is transparent: what the frame does not cover stays so.
    decoded.surface = adoptSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(gif.width), int(gif.height)));
    if (!decoded.surface) return {};
    decoded.raw = {int(gif.width), int(gif.height)};
    cairo_surface_flush(decoded.surface.get());
    unsigned char* pixels = cairo_image_surface_get_data(decoded.surface.get());
    const size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(decoded.surface.get()));
    const size_t colours = gif.table.size() / 3;
    // Rows of an interlaced frame come in four passes: every 8th from 0, every 8th from 4,
    // every 4th from 2, every 2nd from 1.
    static constexpr unsigned kPassStart[] = {0, 4, 2, 1}, kPassStep[] = {8, 8, 4, 2};
    unsigned x = 0, row = 0, pass = 0;
    if (gif.frameWidth > 0 && gif.frameHeight > 0) {
        gif.decodeIndexes([&](uint8_t index) {
            const unsigned cx = gif.left + x, cy = gif.top + row;
            if (cx < gif.width && cy < gif.height && int(index) != gif.transparent && index < colours) {
                const auto* rgb = reinterpret_cast<const unsigned char*>(gif.table.data()) + size_t(index) * 3;
                reinterpret_cast<uint32_t*>(pixels + size_t(cy) * stride)[cx] =
                    0xff000000u | (uint32_t(rgb[0]) << 16) | (uint32_t(rgb[1]) << 8) | rgb[2];
            }
            if (++x < gif.frameWidth) return true;
            x = 0;
            if (!gif.interlaced) return ++row < gif.frameHeight;
            row += kPassStep[pass];
            while (row >= gif.frameHeight && pass < 3) row = kPassStart[++pass];
            return row < gif.frameHeight;
        });
    }
    cairo_surface_mark_dirty(decoded.surface.get());
    return reducedFor(std::move(decoded), false, fit);
}

std::string encodeJPEG(cairo_surface_t* surface, double quality) {
    cairo_surface_flush(surface);
    int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    const size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(surface));
    const unsigned char* data = cairo_image_surface_get_data(surface);
    if (!data || width <= 0 || height <= 0) return {};
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    std::string result;
    if (encodeJpegFrom(data, stride, width, height, jpegQuality(quality), &out, &outSize) && out)
        result.assign(reinterpret_cast<const char*>(out), outSize);
    std::free(out);
    return result;
}

std::optional<std::string> reencodeJPEG(std::string_view bytes, double quality) {
    std::string result;
    bool whole = false;
    if (reencodeJpegRows(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), jpegQuality(quality), &result,
                         &whole))
        return result;
    if (whole) return std::nullopt;
    return std::string();
}

// SVG ---------------------------------------------------------------------------------------------

std::shared_ptr<const DeferredPixels> readSVG(std::string_view bytes, double scale) {
    GError* error = nullptr;
    RsvgHandle* read = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(bytes.data()), bytes.size(), &error);
    if (error) g_error_free(error);
    if (!read) return nullptr;
    std::shared_ptr<RsvgHandle> handle(read, g_object_unref);
    gdouble width = 0, height = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &width, &height)) {
        RsvgRectangle viewBox{};
        gboolean hasViewBox = FALSE;
        rsvg_handle_get_intrinsic_dimensions(handle.get(), nullptr, nullptr, nullptr, nullptr, &hasViewBox, &viewBox);
        width = hasViewBox ? viewBox.width : 0;
        height = hasViewBox ? viewBox.height : 0;
    }
    // The limit holds for the bitmap actually made, at the scale it is drawn at: a tiny file can
    // declare a large canvas.
    if (!(width > 0) || !(height > 0) || width > 8192 || height > 8192 || !(scale > 0) ||
        !withinPixelLimit(width * scale, height * scale))
        return nullptr;
    const int pixelsWide = static_cast<int>(std::ceil(width * scale));
    const int pixelsHigh = static_cast<int>(std::ceil(height * scale));
    return std::make_shared<const DeferredPixels>(pixelsWide, pixelsHigh, [handle, width, height, scale, pixelsWide, pixelsHigh] {
        SurfacePtr surface = adoptSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelsWide, pixelsHigh));
        if (!surface) return surface;
        cairo_t* cr = cairo_create(surface.get());
        cairo_scale(cr, scale, scale);
        RsvgRectangle viewport{0, 0, width, height};
        GError* failure = nullptr;
        const bool drawn = rsvg_handle_render_document(handle.get(), cr, &viewport, &failure);
        cairo_destroy(cr);
        if (failure) g_error_free(failure);
        cairo_surface_flush(surface.get());
        return drawn ? surface : nullptr;
    });
}

// Blur --------------------------------------------------------------------------------------------

SurfacePtr gaussianBlur(cairo_surface_t* surface, double sigma) {
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    SurfacePtr out = adoptSurface(cairo_image_surface_create(format, width, height));
    if (!out) return nullptr;
    const int inStride = cairo_image_surface_get_stride(surface);
    const int outStride = cairo_image_surface_get_stride(out.get());
    const unsigned char* in = cairo_image_surface_get_data(surface);
    unsigned char* dst = cairo_image_surface_get_data(out.get());
    if (!(sigma > 0.05) || !std::isfinite(sigma)) {
        for (int y = 0; y < height; ++y) std::memcpy(dst + size_t(y) * outStride, in + size_t(y) * inStride, size_t(width) * 4);
        cairo_surface_mark_dirty(out.get());
        return out;
    }
    sigma = std::min(sigma, 256.0);
    const int reach = static_cast<int>(std::ceil(sigma * 3));
    std::vector<float> kernel(size_t(reach) * 2 + 1);
    float sum = 0;
    for (int i = -reach; i <= reach; ++i) sum += kernel[size_t(i + reach)] = std::exp(-(i * i) / (2 * float(sigma * sigma)));
    for (float& k : kernel) k /= sum;

    // Premultiplied channels blur correctly as they are; work in floats, one pass per axis.
    std::vector<float> a(size_t(width) * height * 4), b(a.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c) a[(size_t(y) * width + x) * 4 + c] = in[size_t(y) * inStride + size_t(x) * 4 + c];
    auto pass = [&](const std::vector<float>& from, std::vector<float>& to, bool horizontal) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                float acc[4] = {0, 0, 0, 0};
                for (int i = -reach; i <= reach; ++i) {
                    int sx = horizontal ? std::clamp(x + i, 0, width - 1) : x;
                    int sy = horizontal ? y : std::clamp(y + i, 0, height - 1);
                    const float* p = &from[(size_t(sy) * width + sx) * 4];
                    float k = kernel[size_t(i + reach)];
                    for (int c = 0; c < 4; ++c) acc[c] += p[c] * k;
                }
                for (int c = 0; c < 4; ++c) to[(size_t(y) * width + x) * 4 + c] = acc[c];
            }
    };
    pass(a, b, true);
    pass(b, a, false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c)
                dst[size_t(y) * outStride + size_t(x) * 4 + c] =
                    static_cast<unsigned char>(std::clamp(std::lround(a[(size_t(y) * width + x) * 4 + c]), 0L, 255L));
    cairo_surface_mark_dirty(out.get());
    return out;
}

}  // namespace render::codecs

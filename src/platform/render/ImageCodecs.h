#pragma once
// Internal to render: reading and writing picture files, and pixel filters.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/render/ImageImpl.h"

namespace render::codecs {

enum class Kind { Unknown, PNG, JPEG, GIF, SVG };
Kind sniff(std::string_view bytes);

// Pixels per point SVG pictures are drawn at: sharp on every screen the app draws for.
constexpr double kSvgScale = 3;

// A small file may declare a huge picture, so a picture larger than the cap of where it came
// from is refused before its pixels are allocated.
// Pictures from outside (servers, downloads, pages, chats) are at most a few phone screens wide.
constexpr uint64_t kMaxOutsidePixels = 16'000'000;
// Photos the user picks from the library or the camera (a 48-megapixel photo fits), and every
// bitmap the app draws or scales.
constexpr uint64_t kMaxPixels = 64'000'000;

// True when a bitmap of `width` × `height` pixels (rounded up) stays within `limit` pixels; false
// for sizes that are not positive finite numbers.
bool withinPixelLimit(double width, double height, uint64_t limit = kMaxPixels);
// The longest side a picture file may declare: the longest a Cairo bitmap may have, so a picture
// one pixel wide and millions high is refused from its header as its bitmap would be.
constexpr int kMaxPictureSide = 32767;
// True when a picture of `width` × `height` pixels, as its header declares it, is one the
// decoders read: within `limit` pixels and kMaxPictureSide on each side.
bool withinPictureLimits(double width, double height, uint64_t limit);

// A size in pixels; {0, 0} is none.
struct PixelSize {
    int width = 0, height = 0;
    bool any() const { return width > 0 && height > 0; }
    bool operator==(const PixelSize&) const = default;
};

// The raw pixel size a picture of `raw` pixels is reduced to so that, shown upright (turned
// when `turned`), it still covers `fit` pixels: both sides shrink by one factor, never grow. The
// picture's own size when `fit` is none or already covered.
PixelSize reducedSize(PixelSize raw, bool turned, PixelSize fit);

// A decoded raster picture: its pixels, reduced for the `fit` the decoder was given, and the
// size the picture itself has.
struct Decoded {
    SurfacePtr surface;  // null when the bytes are no readable picture within the decoder's cap
    PixelSize raw;       // the picture's own stored size
    int exif = 1;        // EXIF orientation value (1 when there is none)
    bool overTime = false;  // stopped at its time budget: too large for this machine, not unreadable
};
// Where a decoder reads a picture from: its bytes in order, as the decoder asks for them.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // The next `size` bytes, into `into`: how many came, fewer only where the bytes end (or
    // cannot be read).
    virtual size_t read(unsigned char* into, size_t size) = 0;
    // The `size` bytes that begin `offset` bytes past the next read, into `into`, leaving the
    // next read where it is: how many came, fewer only where the bytes end.
    virtual size_t peek(uint64_t offset, unsigned char* into, size_t size) = 0;
};

// A picture file read as its decoder asks, through a descriptor open on it at its start (which
// stays the caller's), `size` bytes at most: its size when opened, so a file that grows meanwhile is read
// no further.
class FileSource : public ByteSource {
public:
    FileSource(int fd, uint64_t size) : fd_(fd), left_(size) {}
    // The first `size` bytes of the file (fewer when it is shorter; at most kHeadBytes), read
    // before any other: read() gives them again.
    static constexpr size_t kHeadBytes = 16;
    std::string_view head(size_t size);
    size_t read(unsigned char* into, size_t size) override;
    size_t peek(uint64_t offset, unsigned char* into, size_t size) override;

private:
    size_t readFile(unsigned char* into, size_t size);
    int fd_;
    uint64_t left_;
    uint64_t at_ = 0;  // bytes read from the descriptor
    unsigned char head_[kHeadBytes];
    size_t headSize_ = 0, headGiven_ = 0;
};
// Bytes read from picture files so far in the process, heads included (for tests and
// diagnostics).
uint64_t fileBytesRead();

// What a JPEG decode may cost. Arithmetic-coded pictures are refused from their header, as
// browsers refuse them: a decision the coder predicts well costs almost no bits, so a picture of
// a kilobyte can hold a decoder for seconds. A picture of more than kMaxJpegScans scans (as
// browsers and `djpeg -maxscans` bound them), counted from its markers before any is decoded, is
// refused before work starts; past kMaxJpegScanBlocks blocks of 8 x 8 read over all its scans
// (fifty full passes over a picture from outside of the most pixels), past kMaxJpegWarnings
// warnings of corrupt data weighed by the share of its restart intervals they fell in (a head
// followed by zeros loses every interval; a photo with a few damaged intervals of thousands
// shows), or past its time budget (jpegDecodeSeconds) in its thread's processor time, the decode
// stops and the picture is refused: as unreadable, or, past its time, as too large for this
// machine (Decoded::overTime). Its header is looked for in its first kMaxJpegHeaderBytes (a
// camera's EXIF, colour profile and XMP fit many times over), so a start marker and then no
// markers ends there.
constexpr int kMaxJpegScans = 100;
constexpr uint64_t kMaxJpegScanBlocks = 50 * 3 * (kMaxOutsidePixels / 64);
constexpr int kMaxJpegWarnings = 300;
// The time budget follows the pixels the header declares: a sound progressive photo of 64 MP
// takes about 4 s of a core, a busy machine (every core taken, caches shared) more, so each
// megapixel gets four times what it needs and every decode a base besides. A picture of the most
// pixels a path accepts thus decodes wherever its path accepts it, while a hostile file still
// burns no more than the budget of the size it declares (at most about 18 s for a picked photo,
// 6 s for a picture from outside).
constexpr double kJpegDecodeBaseSeconds = 2;
constexpr double kJpegDecodeSecondsPerMegapixel = 0.25;
// The processor time a decode of a JPEG whose header declares `pixels` may take.
double jpegDecodeSeconds(uint64_t pixels);
constexpr size_t kMaxJpegHeaderBytes = size_t(2) << 20;
// A flat time budget for every decode from now on, in place of the one that follows the pixels
// (for tests and benches: 0 refuses any JPEG whose decode reaches its first check); a negative
// one gives the pixels' budget back. Returns the one it replaces (negative: the pixels').
double setJpegDecodeSeconds(double seconds);
// What a JPEG decoder may hold on a path whose pictures have at most `maxPixels`: a picture of
// many scans keeps a coefficient (two bytes) for each of its pixels in every component until the
// last scan is read, however few pixels the decode makes, so a thumbnail of a large progressive
// photo needs as much as its whole decode. The bound is what the largest picture the path
// accepts needs: four components (the most a decodable JPEG has) at full resolution, blocks
// padded to whole units on the longest side there is, and kJpegWorkingBytes besides. Every
// picture the path accepts by its header decodes at every size within it; a decoder that would
// hold more is refused as unreadable.
constexpr uint64_t kJpegWorkingBytes = uint64_t(16) << 20;
uint64_t jpegDecoderBytes(uint64_t maxPixels);

// The stored size and EXIF orientation a PNG, JPEG or GIF picture declares in its header (PNG's
// IHDR, JPEG's frame header, GIF's logical screen), read without decoding any pixel; nothing for
// other bytes, for a header cut short, and for a picture of more than `maxPixels`.
struct Header {
    PixelSize raw;
    int exif = 1;
};
std::optional<Header> readHeader(std::string_view bytes, uint64_t maxPixels = kMaxOutsidePixels);
// Whether `bytes` begin with a PNG, JPEG or GIF header that declares a picture refused for its
// size on a path of at most `maxPixels` (more pixels, or a side past kMaxPictureSide).
bool declaresTooLarge(std::string_view bytes, uint64_t maxPixels);

// Each decoder refuses a picture of more than `maxPixels` from its header, and reduces the
// picture for `fit` (upright pixels; none keeps every pixel) as it decodes where the format
// allows (JPEG's scaled decode) and right after otherwise. From a source, a decoder reads the
// header first and then no more than it needs: it stops where it fails, and a JPEG's rows once
// read are its end.
Decoded decodePNG(std::string_view bytes, PixelSize fit = {}, uint64_t maxPixels = kMaxOutsidePixels);
Decoded decodePNG(ByteSource& source, PixelSize fit = {}, uint64_t maxPixels = kMaxOutsidePixels);
Decoded decodeJPEG(std::string_view bytes, PixelSize fit = {}, uint64_t maxPixels = kMaxOutsidePixels);
Decoded decodeJPEG(ByteSource& source, PixelSize fit = {}, uint64_t maxPixels = kMaxOutsidePixels);
// The first frame, decoded straight into the picture's pixels.
Decoded decodeGIF(std::string_view bytes, PixelSize fit = {}, uint64_t maxPixels = kMaxOutsidePixels);
Decoded decodeGIF(ByteSource& source, PixelSize fit = {}, uint64_t maxPixels = kMaxOutsidePixels);
// An SVG document read and measured now, drawn at `scale` pixels a point only once its pixels
// are needed; null when the bytes are no SVG document or its bitmap would pass kMaxPixels.
std::shared_ptr<const DeferredPixels> readSVG(std::string_view bytes, double scale);

// `surface` redrawn smoothly at `size` pixels, same format; null when it cannot be made.
SurfacePtr resample(cairo_surface_t* surface, PixelSize size);

// Decodes of large pictures at one time, in the whole process: each may allocate a picture of its
// cap and hold a core for seconds, so more at once would multiply both.
constexpr int kMaxConcurrentDecodes = 2;
// Small pictures decode in a lane of their own, so that one never waits behind large ones: each
// costs a few megabytes and at most a tenth or two of a second. Small is judged by the work a
// decode needs, as the bytes tell before any is decoded: at most kMaxSmallPicturePixels by the
// header, and, for a JPEG, whose decoder passes over the picture once a scan, at most
// kMaxSmallDecodeWork pixels times scans counted from its markers: a photo of that size in the
// ten scans of libjpeg's own progression. A picture of few pixels and many scans (a sound 4 MP
// JPEG of 77 scans takes over a second) is a large one.
constexpr uint64_t kMaxSmallPicturePixels = 4'000'000;
constexpr uint64_t kMaxSmallDecodeWork = 10 * kMaxSmallPicturePixels;
constexpr int kMaxConcurrentSmallDecodes = 2;
// Whether `bytes` decode quickly: a small picture by the work its decode needs, or no picture the
// decoders read (refused from its first bytes, or, past kMaxJpegScans, from its markers).
bool decodesQuickly(std::string_view bytes);
enum class Lane { Large, Small };
// Holds one of the places of its lane while it lives, waiting for one when all are taken.
class DecodeSlot {
public:
    explicit DecodeSlot(Lane lane = Lane::Large);
    ~DecodeSlot();
    DecodeSlot(const DecodeSlot&) = delete;
    DecodeSlot& operator=(const DecodeSlot&) = delete;

private:
    Lane lane_;
};
// Decodes of pictures begun so far in the process (for tests and diagnostics).
uint64_t decodesStarted();
// Decodes waiting for a place now.
int decodesWaiting();

std::string encodePNG(cairo_surface_t* surface);
// The same picture written for speed rather than size (screenshots): the lightest compression.
std::string encodePNGQuickly(cairo_surface_t* surface);
std::string encodeJPEG(cairo_surface_t* surface, double quality);
// JPEG bytes from outside encoded again at `quality`, as decodeJPEG and encodeJPEG would, a row
// at a time: empty when they are no readable JPEG within kMaxOutsidePixels; nullopt when the
// picture must be turned or mirrored first (its EXIF orientation), which takes the whole picture.
std::optional<std::string> reencodeJPEG(std::string_view bytes, double quality);

// The EXIF orientation value of a JPEG's APP1 segment payload; 1 when absent or malformed.
int exifOrientation(std::string_view app1);

// A Gaussian blur of standard deviation `sigma` pixels; edges extended. Same size and format.
SurfacePtr gaussianBlur(cairo_surface_t* surface, double sigma);

}  // namespace render::codecs

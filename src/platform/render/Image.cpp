#include "platform/render/Image.h"

#include <fcntl.h>
#include <librsvg/rsvg.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/core/Dispatch.h"
#include "platform/render/Canvas.h"
#include "platform/render/ImageCodecs.h"
#include "platform/render/ImageImpl.h"
#include "platform/render/Resources.h"

namespace render {

SurfacePtr adoptSurface(cairo_surface_t* surface) {
    if (!surface) return nullptr;
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return SurfacePtr(surface, SurfaceDeleter());
}

DeferredPixels::DeferredPixels(int width, int height, std::function<SurfacePtr()> draw)
    : width_(width), height_(height), draw_(std::move(draw)) {}

const SurfacePtr& DeferredPixels::surface() const {
    std::call_once(once_, [this] {
        surface_ = draw_ ? draw_() : nullptr;
        if (!surface_) surface_ = adoptSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_));
        draw_ = nullptr;  // what it drew from goes
    });
    return surface_;
}

namespace {

ImagePtr makeImageOf(SurfacePtr surface, std::shared_ptr<const DeferredPixels> deferred, double scale,
                     Orientation orientation, std::optional<ui::EdgeInsets> caps, bool vector,
                     std::optional<ui::Size> rawPoints) {
    if (!surface && !deferred) return nullptr;
    auto impl = std::make_unique<Image::Impl>();
    impl->surface = std::move(surface);
    impl->deferred = std::move(deferred);
    impl->scale = scale > 0 && std::isfinite(scale) ? scale : 1;
    impl->orientation = orientation;
    impl->caps = caps;
    impl->vector = vector;
    impl->rawPoints = rawPoints;
    return std::make_shared<const Image>(std::move(impl));
}

}  // namespace

ImagePtr makeImage(SurfacePtr surface, double scale, Orientation orientation, std::optional<ui::EdgeInsets> caps,
                   bool vector, std::optional<ui::Size> rawPoints) {
    return makeImageOf(std::move(surface), nullptr, scale, orientation, caps, vector, rawPoints);
}

ImagePtr makeImageSharing(const Image::Impl& from, double scale, Orientation orientation,
                          std::optional<ui::EdgeInsets> caps, bool vector, std::optional<ui::Size> rawPoints) {
    return makeImageOf(from.surface, from.surface ? nullptr : from.deferred, scale, orientation, caps, vector, rawPoints);
}

Orientation orientationFromExif(int exif) {
    switch (exif) {
    case 3: return Orientation::Down;
    case 8: return Orientation::Left;
    case 6: return Orientation::Right;
    case 2: return Orientation::UpMirrored;
    case 4: return Orientation::DownMirrored;
    case 5: return Orientation::LeftMirrored;
    case 7: return Orientation::RightMirrored;
    default: return Orientation::Up;
    }
}

bool isTurned(Orientation orientation) {
    return orientation == Orientation::Left || orientation == Orientation::Right ||
           orientation == Orientation::LeftMirrored || orientation == Orientation::RightMirrored;
}

cairo_matrix_t orientationMatrix(Orientation orientation, double w, double h) {
    cairo_matrix_t m;
    // X = xx*x + xy*y + x0, Y = yx*x + yy*y + y0, raw (x, y) to upright (X, Y), y pointing down.
    switch (orientation) {
    case Orientation::Up: cairo_matrix_init(&m, 1, 0, 0, 1, 0, 0); break;
    case Orientation::Down: cairo_matrix_init(&m, -1, 0, 0, -1, w, h); break;
    case Orientation::Left: cairo_matrix_init(&m, 0, -1, 1, 0, 0, w); break;            // X = y, Y = w - x
    case Orientation::Right: cairo_matrix_init(&m, 0, 1, -1, 0, h, 0); break;           // X = h - y, Y = x
    case Orientation::UpMirrored: cairo_matrix_init(&m, -1, 0, 0, 1, w, 0); break;
    case Orientation::DownMirrored: cairo_matrix_init(&m, 1, 0, 0, -1, 0, h); break;
    case Orientation::LeftMirrored: cairo_matrix_init(&m, 0, 1, 1, 0, 0, 0); break;     // X = y, Y = x
    case Orientation::RightMirrored: cairo_matrix_init(&m, 0, -1, -1, 0, h, w); break;  // X = h - y, Y = w - x
    }
    return m;
}

namespace {

// The size and kind of pixels are known before deferred pixels are drawn.
int rawWidth(const Image::Impl& impl) {
    return impl.surface ? cairo_image_surface_get_width(impl.surface.get()) : impl.deferred->width();
}
int rawHeight(const Image::Impl& impl) {
    return impl.surface ? cairo_image_surface_get_height(impl.surface.get()) : impl.deferred->height();
}

bool surfaceHasAlpha(cairo_surface_t* surface) {
    return cairo_image_surface_get_format(surface) != CAIRO_FORMAT_RGB24;
}

bool implHasAlpha(const Image::Impl& impl) { return !impl.surface || surfaceHasAlpha(impl.surface.get()); }

SurfacePtr newSurface(bool alpha, int width, int height) {
    width = std::clamp(width, 1, 32767);
    height = std::clamp(height, 1, 32767);
    // Scaling or drawing at a size taken from outside never makes more than a picture may have.
    if (!codecs::withinPixelLimit(width, height)) return nullptr;
    return adoptSurface(cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, width, height));
}

// Draws the raw pixels of `impl` with its orientation so that they fill (0, 0, width, height).
void paintUpright(cairo_t* cr, const Image::Impl& impl, double width, double height) {
    double w = rawWidth(impl), h = rawHeight(impl);
    bool turned = isTurned(impl.orientation);
    double uprightW = turned ? h : w, uprightH = turned ? w : h;
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_clip(cr);
    cairo_scale(cr, width / uprightW, height / uprightH);
    cairo_matrix_t m = orientationMatrix(impl.orientation, w, h);
    cairo_transform(cr, &m);
    cairo_set_source_surface(cr, impl.pixels().get(), 0, 0);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
}

// `value` as a whole number when it is one (up to rounding noise).
bool wholeNumber(double value, int& whole) {
    const double rounded = std::round(value);
    if (!(std::abs(value - rounded) < 1e-6) || std::abs(rounded) > 1e6) return false;
    whole = static_cast<int>(rounded);
    return true;
}

// Draws the picture as paintUpright would, from its scaled copy, when (0, 0, width, height)
// covers whole device pixels under a plain scale and shift: then a copy resampled once to those
// pixels is what every such drawing samples, and Cairo only copies it. False (nothing drawn)
// for any other transform, and where a copy saves nothing (the picture's own pixels, as they
// are) or would be large.
bool paintScaledCopy(cairo_t* cr, const Image::Impl& impl, double width, double height) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xy != 0 || m.yx != 0 || !(m.xx > 0) || !(m.yy > 0)) return false;
    double sx = 0, sy = 0, ox = 0, oy = 0;
    cairo_surface_t* target = cairo_get_group_target(cr);
    cairo_surface_get_device_scale(target, &sx, &sy);
    cairo_surface_get_device_offset(target, &ox, &oy);
    int x, y, w, h, whole;
    if (sx != 1 || sy != 1 || !wholeNumber(ox, whole) || !wholeNumber(oy, whole) || !wholeNumber(m.x0, x) ||
        !wholeNumber(m.y0, y) || !wholeNumber(width * m.xx, w) || !wholeNumber(height * m.yy, h))
        return false;
    if (w < 1 || h < 1 || long(w) * h > kScaledCopyPixels) return false;
    if (impl.orientation == Orientation::Up && w == rawWidth(impl) && h == rawHeight(impl)) return false;
    SurfacePtr copy;
    {
        std::lock_guard lock(impl.scaledLock);
        cairo_surface_t* kept = impl.scaled.get();
        if (kept && cairo_image_surface_get_width(kept) == w && cairo_image_surface_get_height(kept) == h) {
            copy = impl.scaled;
        } else {
            copy = newSurface(implHasAlpha(impl), w, h);
            if (!copy) return false;
            cairo_t* scaling = cairo_create(copy.get());
            paintUpright(scaling, impl, w, h);
            cairo_destroy(scaling);
            cairo_surface_flush(copy.get());
            impl.scaled = copy;
        }
    }
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    cairo_set_source_surface(cr, copy.get(), x, y);
    cairo_paint(cr);
    cairo_restore(cr);
    return true;
}

// Draws the source rectangle `src` (upright pixels of `surface`) stretched over `dst`.
void paintSlice(cairo_t* cr, cairo_surface_t* surface, const ui::Rect& src, const ui::Rect& dst, double alpha) {
    if (dst.width <= 0 || dst.height <= 0 || src.width <= 0 || src.height <= 0) return;
    cairo_save(cr);
    cairo_rectangle(cr, dst.x, dst.y, dst.width, dst.height);
    cairo_clip(cr);
    cairo_translate(cr, dst.x, dst.y);
    cairo_scale(cr, dst.width / src.width, dst.height / src.height);
    cairo_translate(cr, -src.x, -src.y);
    // Sample only the slice, so neighbouring slices do not bleed into a stretched one.
    cairo_surface_t* sub = cairo_surface_create_for_rectangle(surface, src.x, src.y, src.width, src.height);
    cairo_set_source_surface(cr, sub, src.x, src.y);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint_with_alpha(cr, alpha);
    cairo_surface_destroy(sub);
    cairo_restore(cr);
}

void paintNineSlice(cairo_t* cr, const Image& image, const ui::Rect& rect, double alpha) {
    ImagePtr upright = image.impl().orientation == Orientation::Up ? nullptr : image.upright();
    const Image::Impl& impl = upright ? upright->impl() : image.impl();
    const double scale = impl.scale;
    const double pw = rawWidth(impl), ph = rawHeight(impl);
    ui::EdgeInsets caps = *image.capInsets();
    // Caps in source pixels, kept inside the picture.
    double left = std::round(std::clamp(caps.left * scale, 0.0, pw));
    double right = std::round(std::clamp(caps.right * scale, 0.0, pw - left));
    double top = std::round(std::clamp(caps.top * scale, 0.0, ph));
    double bottom = std::round(std::clamp(caps.bottom * scale, 0.0, ph - top));
    // Caps on the destination in points, shrunk together when the rectangle is smaller than they are.
    double dl = left / scale, dr = right / scale, dt = top / scale, db = bottom / scale;
    if (dl + dr > rect.width && dl + dr > 0) {
        double f = rect.width / (dl + dr);
        dl *= f;
        dr *= f;
    }
    if (dt + db > rect.height && dt + db > 0) {
        double f = rect.height / (dt + db);
        dt *= f;
        db *= f;
    }
    // A middle with no pixels stretches the pixel next to the left (or top) cap.
    double midW = pw - left - right, midH = ph - top - bottom;
    double sx[3] = {0, left, pw - right}, sw[3] = {left, midW, right};
    double sy[3] = {0, top, ph - bottom}, sh[3] = {top, midH, bottom};
    if (midW <= 0) {
        sx[1] = std::clamp(left - 1, 0.0, pw - 1);
        sw[1] = 1;
    }
    if (midH <= 0) {
        sy[1] = std::clamp(top - 1, 0.0, ph - 1);
        sh[1] = 1;
    }
    double dx[3] = {rect.x, rect.x + dl, rect.maxX() - dr}, dw[3] = {dl, rect.width - dl - dr, dr};
    double dy[3] = {rect.y, rect.y + dt, rect.maxY() - db}, dh[3] = {dt, rect.height - dt - db, db};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            paintSlice(cr, impl.pixels().get(), {sx[col], sy[row], sw[col], sh[row]}, {dx[col], dy[row], dw[col], dh[row]},
                       alpha);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool safeName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return false;
    // Every part between slashes is a real name: none empty, "." or "..".
    for (size_t start = 0; start <= name.size();) {
        const size_t end = std::min(name.find('/', start), name.size());
        const std::string_view part(name.data() + start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

ImagePtr loadNamed(const std::string& name) {
    const std::filesystem::path dir = resourcesDir() / "images";
    std::string stem = name;
    std::vector<std::string> extensions = {".svg", ".png", ".jpg", ".jpeg"};
    for (const std::string& ext : extensions) {
        if (endsWith(name, ext)) {
            stem = name.substr(0, name.size() - ext.size());
            extensions = {ext};
            break;
        }
    }
    for (const std::string& ext : extensions) {
        // The sharpest variant first: screens draw at scale 2 or more.
        for (const char* suffix : {"@3x", "@2x", ""}) {
            std::filesystem::path path = dir / (stem + suffix + ext);
            std::error_code error;
            if (!std::filesystem::is_regular_file(path, error)) continue;
            double scale = suffix[0] ? suffix[1] - '0' : 1;
            if (ImagePtr image = Image::fromResourceData(readFile(path.string()), scale)) return image;
        }
    }
    return nullptr;
}

}  // namespace

void paintImage(cairo_t* cr, const Image& image, const ui::Rect& rect, double alpha) {
    if (rect.width <= 0 || rect.height <= 0 || alpha <= 0) return;
    if (image.capInsets()) {
        paintNineSlice(cr, image, rect, alpha);
        return;
    }
    cairo_save(cr);
    cairo_translate(cr, rect.x, rect.y);
    if (alpha < 1) cairo_push_group(cr);
    if (!paintScaledCopy(cr, image.impl(), rect.width, rect.height))
        paintUpright(cr, image.impl(), rect.width, rect.height);
    if (alpha < 1) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, alpha);
    }
    cairo_restore(cr);
}

Image::Image(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Image::~Image() = default;

ImagePtr Image::named(const std::string& name) {
    if (!safeName(name)) return nullptr;
    static std::mutex mutex;
    static std::map<std::string, ImagePtr> cache;
    std::lock_guard lock(mutex);
    auto found = cache.find(name);
    if (found != cache.end()) return found->second;
    ImagePtr image = loadNamed(name);
    if (image) cache[name] = image;  // unknown names are looked up again: resources may arrive later
    return image;
}

namespace {

// The pixels `fit` asks for, as a decoder takes them (none for an empty or impossible fit).
codecs::PixelSize fitPixels(ui::Size fit) {
    if (fit.width > 0 && fit.height > 0 && codecs::withinPixelLimit(fit.width, fit.height))
        return {static_cast<int>(std::ceil(fit.width)), static_cast<int>(std::ceil(fit.height))};
    return {};
}

bool isRaster(codecs::Kind kind) {
    return kind == codecs::Kind::PNG || kind == codecs::Kind::JPEG || kind == codecs::Kind::GIF;
}

// The picture a decoder made, at `scale` points to pixels; nullptr when it made none.
ImagePtr imageOf(codecs::Decoded decoded, double scale) {
    if (!decoded.surface) return nullptr;
    if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
    std::optional<ui::Size> rawPoints;
    const int width = cairo_image_surface_get_width(decoded.surface.get());
    if (width != decoded.raw.width) {
        // Fewer pixels than the picture has: the same size in points, more points per pixel.
        rawPoints = ui::Size{decoded.raw.width / scale, decoded.raw.height / scale};
        scale *= double(width) / decoded.raw.width;
    }
    return makeImage(std::move(decoded.surface), scale, orientationFromExif(decoded.exif), std::nullopt, false, rawPoints);
}

// Whose picture a decode reads: the app's own resources are small and known, and decode without
// a place; others take one of their lane's.
enum class Owner { Outside, App };

// The lane of the picture in `bytes`, from its header; a file's is the large one: its header is
// read by its decoder only, which reads no more of a file than it needs.
codecs::Lane laneOf(std::string_view bytes) {
    return codecs::decodesQuickly(bytes) ? codecs::Lane::Small : codecs::Lane::Large;
}
codecs::Lane laneOf(codecs::FileSource&) { return codecs::Lane::Large; }

// A decode place, when the picture and the thread take one. The main thread never waits for a
// place: what it decodes is the app's own (its resources, files it wrote), one picture at a time,
// and the window waits for it.
struct Place {
    std::optional<codecs::DecodeSlot> slot;
    template <class Source>
    Place(Owner owner, Source& source) {
        if (owner == Owner::App || dispatch::isMainThread()) return;
        slot.emplace(laneOf(source));
    }
};

// A raster picture of `kind` decoded from `source` (bytes or a file), holding a decode place.
template <class Source>
codecs::Decoded decodeRaster(codecs::Kind kind, Source& source, codecs::PixelSize pixels, uint64_t maxPixels,
                             Owner owner) {
    Place place(owner, source);
    if (kind == codecs::Kind::PNG) return codecs::decodePNG(source, pixels, maxPixels);
    if (kind == codecs::Kind::JPEG) return codecs::decodeJPEG(source, pixels, maxPixels);
    if (kind == codecs::Kind::GIF) return codecs::decodeGIF(source, pixels, maxPixels);
    return {};
}

// A PNG, JPEG or GIF picture of at most `maxPixels`, decoded for `fit` as fromData does.
ImagePtr decodePicture(std::string_view bytes, double scale, ui::Size fit, uint64_t maxPixels, Owner owner = Owner::Outside) {
    const codecs::PixelSize pixels = fitPixels(fit);
    const codecs::Kind kind = codecs::sniff(bytes);
    if (!isRaster(kind)) return nullptr;
    return imageOf(decodeRaster(kind, bytes, pixels, maxPixels, owner), scale);
}

// The picture file at `path`, decoded as decodePicture decodes bytes while it is read: through
// one descriptor, so that what is checked is what is read, and only if it is a regular file
// (not a link, a folder, a device or a pipe, which could block or never end) of at most
// Image::kMaxFileBytes that starts as a PNG, JPEG or GIF does. The decoder reads its header
// first and then only what it needs, so a file that is no picture past its first bytes is read
// no further than where its decoder gives up, and never held whole.
ImagePtr decodePictureFile(const std::string& path, double scale, ui::Size fit, uint64_t maxPixels,
                           bool* overTime = nullptr) {
    if (path.empty()) return nullptr;
    struct Opened {
        const int fd;
        ~Opened() {
            if (fd >= 0) ::close(fd);
        }
    } file{::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
    const int fd = file.fd;
    if (fd < 0) return nullptr;
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0 ||
        uint64_t(status.st_size) > Image::kMaxFileBytes)
        return nullptr;
    codecs::FileSource source(fd, uint64_t(status.st_size));
    const codecs::Kind kind = codecs::sniff(source.head(8));
    if (!isRaster(kind)) return nullptr;
    const codecs::PixelSize pixels = fitPixels(fit);
    codecs::Decoded decoded = decodeRaster(kind, source, pixels, maxPixels, Owner::Outside);
    if (overTime) *overTime = decoded.overTime;
    return imageOf(std::move(decoded), scale);
}

}  // namespace

ImagePtr Image::fromFile(const std::string& path) { return fromFile(path, ui::Size{}); }

ImagePtr Image::fromFile(const std::string& path, ui::Size fit) {
    return decodePictureFile(path, 1, fit, codecs::kMaxOutsidePixels);
}

ImagePtr Image::fromPickedFile(const std::string& path) { return fromPickedFile(path, ui::Size{}); }

ImagePtr Image::fromPickedFile(const std::string& path, ui::Size fit, bool* tooLarge) {
    bool overTime = false;
    ImagePtr image = decodePictureFile(path, 1, fit, codecs::kMaxPixels, &overTime);
    if (tooLarge) *tooLarge = !image && (overTime || pickedFileTooLarge(path));
    return image;
}

bool Image::pickedFileTooLarge(const std::string& path) {
    struct Opened {
        const int fd;
        ~Opened() {
            if (fd >= 0) ::close(fd);
        }
    } file{::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
    struct stat status;
    if (file.fd < 0 || ::fstat(file.fd, &status) != 0 || !S_ISREG(status.st_mode)) return false;
    // The header is looked for where a decode looks for it.
    std::string head(std::min<uint64_t>(uint64_t(std::max<off_t>(status.st_size, 0)), codecs::kMaxJpegHeaderBytes), '\0');
    size_t got = 0;
    while (got < head.size()) {
        const ssize_t n = ::read(file.fd, head.data() + got, head.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += size_t(n);
    }
    head.resize(got);
    return codecs::declaresTooLarge(head, codecs::kMaxPixels);
}

namespace {

std::mutex& checkLock() {
    static std::mutex lock;
    return lock;
}
std::function<void()>& mainThreadCheck() {
    static std::function<void()> check;
    return check;
}
thread_local int decodesAllowed = 0;

// Calls the check when outside bytes are about to be decoded on the main thread.
void decodingOutsideBytes() {
    if (decodesAllowed > 0 || !dispatch::isMainThread()) return;
    std::function<void()> check;
    {
        std::lock_guard lock(checkLock());
        check = mainThreadCheck();
    }
    if (check) check();
}

}  // namespace

std::function<void()> setMainThreadDecodeCheck(std::function<void()> check) {
    std::lock_guard lock(checkLock());
    return std::exchange(mainThreadCheck(), std::move(check));
}

MainThreadDecodeAllowed::MainThreadDecodeAllowed() { ++decodesAllowed; }
MainThreadDecodeAllowed::~MainThreadDecodeAllowed() { --decodesAllowed; }

ImagePtr Image::fromData(std::string_view bytes, double scale) { return fromData(bytes, scale, ui::Size{}); }

ImagePtr Image::fromData(std::string_view bytes, double scale, ui::Size fit) {
    decodingOutsideBytes();
    return decodePicture(bytes, scale, fit, codecs::kMaxOutsidePixels);
}

std::optional<ui::Size> Image::sizeFromData(std::string_view bytes) {
    const std::optional<codecs::Header> header = codecs::readHeader(bytes);
    if (!header) return std::nullopt;
    const ui::Size raw{double(header->raw.width), double(header->raw.height)};
    return isTurned(orientationFromExif(header->exif)) ? ui::Size{raw.height, raw.width} : raw;
}

bool Image::decodesQuickly(std::string_view bytes) { return codecs::decodesQuickly(bytes); }

ImagePtr Image::fromPixels(int width, int height, const std::function<void(unsigned char* rows, size_t stride)>& fill) {
    if (width <= 0 || height <= 0 || !codecs::withinPixelLimit(width, height)) return nullptr;
    SurfacePtr surface = adoptSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    if (!surface) return nullptr;
    cairo_surface_flush(surface.get());
    if (fill) fill(cairo_image_surface_get_data(surface.get()), size_t(cairo_image_surface_get_stride(surface.get())));
    cairo_surface_mark_dirty(surface.get());
    return makeImage(std::move(surface), 1);
}

std::string Image::jpegFromData(std::string_view bytes, double quality) {
    decodingOutsideBytes();
    if (codecs::sniff(bytes) == codecs::Kind::JPEG) {
        std::optional<std::string> rows;
        {
            Place place(Owner::Outside, bytes);
            rows = codecs::reencodeJPEG(bytes, quality);
        }
        if (rows) return *rows;
    }
    ImagePtr image = decodePicture(bytes, 1, ui::Size{}, codecs::kMaxOutsidePixels);
    return image ? image->encodeJPEG(quality) : std::string();
}

ImagePtr Image::fromResourceData(std::string_view bytes, double scale) {
    if (codecs::sniff(bytes) == codecs::Kind::SVG)
        return makeImageOf(nullptr, codecs::readSVG(bytes, codecs::kSvgScale), codecs::kSvgScale, Orientation::Up,
                           std::nullopt, true, std::nullopt);
    return decodePicture(bytes, scale, ui::Size{}, codecs::kMaxOutsidePixels, Owner::App);
}

ImagePtr Image::drawn(ui::Size size, double scale, const std::function<void(Canvas&)>& draw, bool opaque) {
    if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
    if (!(size.width >= 0) || !(size.height >= 0)) return nullptr;
    SurfacePtr surface = newSurface(!opaque, static_cast<int>(std::lround(size.width * scale)),
                                    static_cast<int>(std::lround(size.height * scale)));
    if (!surface) return nullptr;
    cairo_t* cr = cairo_create(surface.get());
    cairo_scale(cr, scale, scale);
    {
        Canvas canvas(cr, scale);
        if (draw) draw(canvas);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface.get());
    return makeImage(std::move(surface), scale);
}

ImagePtr Image::filled(ui::Size size, double scale, const ui::Color& colour) {
    return drawn(size, scale, [&](Canvas& canvas) { canvas.fill(colour); }, colour.a >= 1);
}

ui::Size Image::size() const {
    ui::Size raw = impl_->rawPoints.value_or(ui::Size{rawWidth(*impl_) / impl_->scale, rawHeight(*impl_) / impl_->scale});
    return isTurned(impl_->orientation) ? ui::Size{raw.height, raw.width} : raw;
}
double Image::scale() const { return impl_->scale; }
Orientation Image::orientation() const { return impl_->orientation; }
int Image::pixelWidth() const { return rawWidth(*impl_); }
int Image::pixelHeight() const { return rawHeight(*impl_); }
bool Image::hasAlpha() const { return implHasAlpha(*impl_); }
bool Image::isVector() const { return impl_->vector; }
const std::optional<ui::EdgeInsets>& Image::capInsets() const { return impl_->caps; }

Pixel Image::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= rawWidth(*impl_) || y >= rawHeight(*impl_)) return {};
    cairo_surface_t* surface = impl_->pixels().get();
    cairo_surface_flush(surface);
    const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    uint32_t value;
    std::memcpy(&value, row + x * 4, 4);
    int a = hasAlpha() ? static_cast<int>(value >> 24) : 255;
    auto channel = [&](int shift) {
        int c = static_cast<int>((value >> shift) & 0xff);
        return a == 0 ? 0 : std::min(255, (c * 255 + a / 2) / a);
    };
    return {channel(16), channel(8), channel(0), a};
}

ImagePtr Image::withOrientation(Orientation orientation) const {
    return makeImageSharing(*impl_, impl_->scale, orientation, impl_->caps, impl_->vector, impl_->rawPoints);
}
ImagePtr Image::withScale(double scale) const {
    return makeImageSharing(*impl_, scale, impl_->orientation, impl_->caps, impl_->vector, std::nullopt);
}
ImagePtr Image::withCapInsets(const ui::EdgeInsets& insets) const {
    return makeImageSharing(*impl_, impl_->scale, impl_->orientation, insets, impl_->vector, impl_->rawPoints);
}

ImagePtr Image::scaledTo(ui::Size size, double scale) const {
    if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
    if (!(size.width > 0) || !(size.height > 0)) return nullptr;
    int w = static_cast<int>(std::lround(size.width * scale)), h = static_cast<int>(std::lround(size.height * scale));
    SurfacePtr surface = newSurface(hasAlpha(), std::max(w, 1), std::max(h, 1));
    if (!surface) return nullptr;
    cairo_t* cr = cairo_create(surface.get());
    paintUpright(cr, *impl_, cairo_image_surface_get_width(surface.get()), cairo_image_surface_get_height(surface.get()));
    cairo_destroy(cr);
    return makeImage(std::move(surface), scale);
}

ImagePtr Image::upright() const {
    // Its pixels are drawn: what asks for an upright picture reads them.
    if (impl_->orientation == Orientation::Up)
        return makeImage(impl_->pixels(), impl_->scale, Orientation::Up, impl_->caps, false, impl_->rawPoints);
    bool turned = isTurned(impl_->orientation);
    int w = turned ? rawHeight(*impl_) : rawWidth(*impl_), h = turned ? rawWidth(*impl_) : rawHeight(*impl_);
    SurfacePtr surface = newSurface(hasAlpha(), w, h);
    if (!surface) return nullptr;
    cairo_t* cr = cairo_create(surface.get());
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    paintUpright(cr, *impl_, w, h);
    cairo_destroy(cr);
    std::optional<ui::Size> rawPoints;
    if (impl_->rawPoints) rawPoints = size();
    return makeImage(std::move(surface), impl_->scale, Orientation::Up, impl_->caps, false, rawPoints);
}

ImagePtr Image::cropped(const ui::Rect& pixels) const {
    double x0 = std::max(0.0, std::floor(pixels.x)), y0 = std::max(0.0, std::floor(pixels.y));
    double x1 = std::min<double>(rawWidth(*impl_), std::ceil(pixels.x + pixels.width));
    double y1 = std::min<double>(rawHeight(*impl_), std::ceil(pixels.y + pixels.height));
    if (!(x1 > x0) || !(y1 > y0)) return nullptr;
    SurfacePtr surface = newSurface(hasAlpha(), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0));
    if (!surface) return nullptr;
    cairo_t* cr = cairo_create(surface.get());
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, impl_->pixels().get(), -x0, -y0);
    cairo_paint(cr);
    cairo_destroy(cr);
    return makeImage(std::move(surface), impl_->scale);
}

ImagePtr Image::withAlpha() const {
    if (hasAlpha())
        return makeImageSharing(*impl_, impl_->scale, impl_->orientation, impl_->caps, impl_->vector, impl_->rawPoints);
    SurfacePtr surface = newSurface(true, rawWidth(*impl_), rawHeight(*impl_));
    if (!surface) return nullptr;
    cairo_t* cr = cairo_create(surface.get());
    cairo_set_source_surface(cr, impl_->pixels().get(), 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    return makeImage(std::move(surface), impl_->scale, impl_->orientation, impl_->caps, impl_->vector, impl_->rawPoints);
}

ImagePtr Image::blurred(double radius) const {
    ImagePtr source = upright();
    if (!source) return nullptr;
    SurfacePtr surface = codecs::gaussianBlur(source->impl().pixels().get(), radius * impl_->scale);
    return makeImage(std::move(surface), impl_->scale, Orientation::Up, std::nullopt, false, source->impl().rawPoints);
}

std::string Image::encodePNG() const {
    ImagePtr source = upright();
    return source ? codecs::encodePNG(source->impl().pixels().get()) : std::string();
}

std::string Image::encodePNGQuickly() const {
    ImagePtr source = upright();
    return source ? codecs::encodePNGQuickly(source->impl().pixels().get()) : std::string();
}

std::string Image::encodeJPEG(double quality) const {
    ImagePtr source = upright();
    return source ? codecs::encodeJPEG(source->impl().pixels().get(), quality) : std::string();
}

}  // namespace render

#pragma once
// An immutable picture: pixels (or an SVG drawn on demand) with a size in points, a scale, the
// phone's orientation flag and optional cap insets that make it stretchable. Pixels live behind a
// pimpl, so this header needs no Cairo.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

namespace render {

class Image;
using ImagePtr = std::shared_ptr<const Image>;

// How the raw pixels are turned to show the picture upright.
enum class Orientation {
    Up = 0,             // as stored
    Down = 1,           // turned 180 degrees
    Left = 2,           // stored turned so that it shows turned 90 degrees anticlockwise
    Right = 3,          // ... 90 degrees clockwise (a phone photo taken upright)
    UpMirrored = 4,     // mirrored left to right
    DownMirrored = 5,   // mirrored top to bottom
    LeftMirrored = 6,   // mirrored, then as Left (a transpose)
    RightMirrored = 7,  // mirrored, then as Right
};

// Orientation from an EXIF orientation value (1 to 8); Up for anything else.
Orientation orientationFromExif(int exif);

// One pixel, not premultiplied, 0 to 255.
struct Pixel {
    int r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Pixel&) const = default;
};

class Canvas;

// Pictures from outside are decoded off the main thread: how long a decode takes is up to its
// bytes (a small progressive JPEG can take many seconds), and the window waits for that thread.
// A check set here is called for each decode of outside bytes (Image::fromData, jpegFromData)
// that runs on the main thread; the tests set one that fails the case. Returns the one it
// replaces.
std::function<void()> setMainThreadDecodeCheck(std::function<void()> check);
// While one lives, decodes on its thread are a test reading back a picture it made or was sent,
// which the check lets pass.
class MainThreadDecodeAllowed {
public:
    MainThreadDecodeAllowed();
    ~MainThreadDecodeAllowed();
    MainThreadDecodeAllowed(const MainThreadDecodeAllowed&) = delete;
    MainThreadDecodeAllowed& operator=(const MainThreadDecodeAllowed&) = delete;
};

class Image {
public:
    struct Impl;

    // resources/images/NAME (.svg, @3x/@2x/@1x .png, .jpg; NAME may carry its extension); cached.
    // nullptr for an unknown name or one that tries to leave the images folder.
    static ImagePtr named(const std::string& name);
    // The largest picture file read: a picture of the most pixels a picked photo may have
    // (64 MP) stored as 8-bit RGBA without compression (256 MB and a little framing) fits; a
    // camera's JPEG of that size is a tenth of it.
    static constexpr uint64_t kMaxFileBytes = uint64_t(256) << 20;
    // A picture file as fromData reads it; nullptr when it cannot be read. The file is opened
    // once: it must be a regular file itself (not a link to one), of at most kMaxFileBytes,
    // and start as a PNG, JPEG or GIF does, or no more than its first bytes are read. It is
    // read as it is decoded, header first, and no further than its decoder needs: a file that
    // stops being a picture is read only up to where its decoder gives up, never held whole.
    static ImagePtr fromFile(const std::string& path);
    // The same, for drawing into `fit` pixels, as fromData(bytes, 1, fit) keeps them.
    static ImagePtr fromFile(const std::string& path, ui::Size fit);
    // A photo the user picked from the library or the camera: read as fromFile, but up to the
    // size of the largest camera photos rather than the cap on pictures from outside.
    static ImagePtr fromPickedFile(const std::string& path);
    // The same, for drawing into `fit` pixels, as fromData(bytes, 1, fit) keeps them: a JPEG is
    // decoded straight at the smallest eighth of its size that covers them. An empty `fit`
    // keeps every pixel.
    // With `tooLarge`, it tells whether a picture that gave none was refused for its size: its
    // header declares more than a picked photo may have (pickedFileTooLarge), or its decode took
    // the most time a picture of its size may (too large for this machine, not unreadable).
    static ImagePtr fromPickedFile(const std::string& path, ui::Size fit, bool* tooLarge = nullptr);
    // Whether the picture file at `path` is one fromPickedFile refuses for its size: its header
    // declares more pixels than a picked photo may have, or a side no bitmap may have.
    static bool pickedFileTooLarge(const std::string& path);
    // Pictures from outside (servers, downloads, files): PNG, JPEG (EXIF orientation kept as the
    // flag) or GIF (its first frame) bytes, kind sniffed from the bytes; nullptr for anything else,
    // and for a picture of more than a few phone screens (about 16 megapixels), refused from its
    // header before any pixel is allocated. SVG is refused: a file of a few hundred bytes can take
    // seconds and gigabytes to draw, so vector pictures come only from the app's own resources. On
    // a worker, at most a few decodes of large pictures run at once in the process, and a few of
    // small ones (by their header) in a lane of their own; others wait for a place. The main
    // thread never waits for one. `scale` is the points-to-pixels factor the image gets.
    static ImagePtr fromData(std::string_view bytes, double scale = 1);
    // The same, for drawing into `fit` pixels (as a view of that many device pixels fills them):
    // the picture keeps only the pixels it needs to cover them (never more than it has), and
    // its own size in points. An empty `fit` keeps every pixel.
    static ImagePtr fromData(std::string_view bytes, double scale, ui::Size fit);
    // The picture in `bytes` (as fromData reads it) encoded as JPEG at `quality` (0 to 1): what
    // fromData(bytes)->encodeJPEG(quality) gives, except that a JPEG shown as stored goes through
    // a row at a time instead of being held whole. Empty when the bytes are no such picture.
    static std::string jpegFromData(std::string_view bytes, double quality);
    // The size a PNG, JPEG or GIF picture declares in its header, in points at scale 1 and shown
    // upright (its EXIF orientation applied), read without decoding a pixel: cheap whatever the
    // bytes, so it may be read on the main thread. Nothing when the bytes hold no such header or
    // the picture is one fromData refuses for its size.
    static std::optional<ui::Size> sizeFromData(std::string_view bytes);
    // Whether `bytes` decode quickly, from what they tell before any decode: a small picture by
    // the work its decode needs (a few megapixels at most, and for a JPEG its pixels times its
    // scans), or nothing a decoder reads. Such pictures decode in a lane of their own, never
    // behind large ones.
    static bool decodesQuickly(std::string_view bytes);
    // A picture of `width` x `height` pixels whose rows `fill` writes, `stride` bytes apart, in
    // Cairo's ARGB32 (premultiplied, native-endian: GDK's default memory format): pixels the
    // process has already, taken without an encoding and a decode. nullptr for a size past the
    // pixel cap.
    static ImagePtr fromPixels(int width, int height, const std::function<void(unsigned char* rows, size_t stride)>& fill);
    // The app's own resource bytes (or bytes the app encoded from them): what fromData reads,
    // and SVG. Small and known, they decode at once, without waiting for a decode place.
    static ImagePtr fromResourceData(std::string_view bytes, double scale = 1);
    // A new image of `size` points at `scale` drawn by `draw`: starting transparent, or, when
    // `opaque`, black and without alpha (as a fresh opaque bitmap on the phone).
    static ImagePtr drawn(ui::Size size, double scale, const std::function<void(Canvas&)>& draw, bool opaque = false);
    // An image of one colour.
    static ImagePtr filled(ui::Size size, double scale, const ui::Color& colour);

    explicit Image(std::unique_ptr<Impl> impl);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // Size in points as shown: the raw size over the scale, width and height exchanged for the
    // turned orientations (Left, Right and their mirrored forms).
    ui::Size size() const;
    double scale() const;
    Orientation orientation() const;
    // The raw (stored) pixel size, before the orientation.
    int pixelWidth() const;
    int pixelHeight() const;
    bool hasAlpha() const;
    bool isVector() const;  // drawn from SVG
    const std::optional<ui::EdgeInsets>& capInsets() const;

    // Raw pixel at (x, y) from the top left; transparent black outside.
    Pixel pixel(int x, int y) const;

    // Copies sharing the pixels with another flag, scale or cap insets.
    ImagePtr withOrientation(Orientation orientation) const;
    ImagePtr withScale(double scale) const;
    ImagePtr withCapInsets(const ui::EdgeInsets& insets) const;

    // The picture redrawn with the orientation applied into a bitmap of `size` points at
    // `scale` (stretched to fill it); an upright image.
    ImagePtr scaledTo(ui::Size size, double scale = 1) const;
    // The raw pixels redrawn so that the bitmap itself is upright (orientation Up), same scale.
    ImagePtr upright() const;
    // The raw pixels inside `pixels` (a rectangle in raw pixels; the orientation is not applied).
    ImagePtr cropped(const ui::Rect& pixels) const;
    // A Gaussian blur with standard deviation `radius` points; same size, edges extended.
    ImagePtr blurred(double radius) const;
    // The image with an alpha channel (itself when it has one).
    ImagePtr withAlpha() const;

    // Encodings of the raw pixels (the orientation is applied first). Empty on failure.
    std::string encodePNG() const;
    // Lightly compressed, for pictures written often and kept briefly (screenshots).
    std::string encodePNGQuickly() const;
    std::string encodeJPEG(double quality) const;  // quality 0 to 1; alpha is dropped

    const Impl& impl() const { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace render

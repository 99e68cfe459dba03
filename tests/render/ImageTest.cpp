#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "support/EncodedJpeg.h"
#include "support/ScanFloodJpeg.h"
#include "support/TestHome.h"
#include "platform/core/Bundle.h"
#include "platform/render/Canvas.h"
#include "platform/render/Image.h"
#include "platform/render/ImageCodecs.h"
#include "platform/render/Snapshot.h"
#include "platform/ui/ImageView.h"

using render::Image;
using render::ImagePtr;
using render::Orientation;
using render::Pixel;

namespace {

const Pixel kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kGrey{128, 128, 128, 255};

ui::Color toColour(const Pixel& p) { return {p.r / 255.0, p.g / 255.0, p.b / 255.0, p.a / 255.0}; }

// A w x h picture at scale 1 whose top-left pixel is red, top-right green, bottom-left blue, rest grey.
ImagePtr cornerImage(int w, int h, bool alpha = true) {
    return Image::drawn({double(w), double(h)}, 1, [&](render::Canvas& c) {
        c.fillRect({0, 0, double(w), double(h)}, toColour(kGrey));
        c.fillRect({0, 0, 1, 1}, toColour(kRed));
        c.fillRect({double(w - 1), 0, 1, 1}, toColour(kGreen));
        c.fillRect({0, double(h - 1), 1, 1}, toColour(kBlue));
    }, !alpha);
}

const std::string kSmallSvg =
    "<svg xmlns='http://www.w3.org/2000/svg' width='24' height='12'><rect width='12' height='12' fill='#0088fb'/></svg>";

// A 2 x 2 GIF: red, green on top, blue, white below (a four-colour table, LZW by hand).
const std::string kGif = std::string("GIF89a\x02\x00\x02\x00\x91\x00\x00", 13) +
                         std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\xFF\xFF\xFF", 12) +
                         std::string("\x2C\x00\x00\x00\x00\x02\x00\x02\x00\x00\x02\x03\x44\x34\x05\x00\x3B", 17);

// A GIF as encoders write one, and the pixels its first frame shows: the frame's colour indexes
// (row by row) are LZW-coded with codes growing to 12 bits; a full code table starts over after
// a clear code or, where `restartWhenFull` is false, is kept as it is.
struct GifPicture {
    int width = 0, height = 0;  // the canvas
    std::vector<Pixel> colours;  // the global table
    int left = 0, top = 0, frameWidth = 0, frameHeight = 0;
    std::vector<uint8_t> indexes;
    std::vector<Pixel> localColours;  // the frame's own table, when not empty
    int transparent = -1;
    bool interlaced = false;
    bool restartWhenFull = true;
    bool secondFrame = false;  // another frame of other colours after the first

    static int tableBits(size_t colours) {
        int bits = 1;
        while ((size_t(1) << bits) < colours) ++bits;
        return bits;
    }
    static std::string u16(int value) { return {char(value & 0xFF), char((value >> 8) & 0xFF)}; }
    static std::string table(const std::vector<Pixel>& colours) {
        std::string out;
        for (size_t i = 0; i < (size_t(1) << tableBits(colours.size())); ++i) {
            const Pixel p = i < colours.size() ? colours[i] : Pixel{};
            out += {char(p.r), char(p.g), char(p.b)};
        }
        return out;
    }
    // The minimum code size, then the codes in sub-blocks of up to 255 bytes, then an empty one.
    static std::string lzw(const std::vector<uint8_t>& indexes, int minimum, bool restartWhenFull) {
        const int clear = 1 << minimum;
        int size = minimum + 1, next = clear + 2;
        std::map<std::pair<int, int>, int> codes;
        std::string data;
        uint32_t bits = 0;
        int count = 0;
        auto emit = [&](int code) {
            bits |= uint32_t(code) << count;
            for (count += size; count >= 8; count -= 8, bits >>= 8) data += char(bits & 0xFF);
        };
        emit(clear);
        int prefix = -1;
        for (uint8_t index : indexes) {
            if (prefix < 0) {
                prefix = index;
                continue;
            }
            if (auto known = codes.find({prefix, index}); known != codes.end()) {
                prefix = known->second;
                continue;
            }
            emit(prefix);
            if (next < 4096) {
                codes[{prefix, index}] = next++;
                if (next > (1 << size) && size < 12) ++size;
            } else if (restartWhenFull) {
                emit(clear);
                codes.clear();
                size = minimum + 1;
                next = clear + 2;
            }
            prefix = index;
        }
        if (prefix >= 0) emit(prefix);
        emit(clear + 1);
        if (count > 0) data += char(bits & 0xFF);
        std::string out(1, char(minimum));
        for (size_t at = 0; at < data.size(); at += 255) {
            const size_t length = std::min<size_t>(255, data.size() - at);
            out += char(length) + data.substr(at, length);
        }
        return out + '\0';
    }

    std::string encode() const {
        std::string out = "GIF89a" + u16(width) + u16(height) + char(0x80 | (tableBits(colours.size()) - 1)) + '\0' +
                          '\0' + table(colours);
        if (transparent >= 0) out += std::string("\x21\xF9\x04\x01\x00\x00", 6) + char(transparent) + '\0';
        out += '\x2C' + u16(left) + u16(top) + u16(frameWidth) + u16(frameHeight);
        out += char((localColours.empty() ? 0 : 0x80 | (tableBits(localColours.size()) - 1)) | (interlaced ? 0x40 : 0));
        if (!localColours.empty()) out += table(localColours);
        // Rows in the order they are stored: interlaced ones in four passes.
        std::vector<int> rows;
        const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
        for (int pass = 0; pass < (interlaced ? 4 : 1); ++pass)
            for (int row = interlaced ? starts[pass] : 0; row < frameHeight; row += interlaced ? steps[pass] : 1) rows.push_back(row);
        std::vector<uint8_t> stored;
        for (int row : rows)
            stored.insert(stored.end(), indexes.begin() + row * frameWidth, indexes.begin() + (row + 1) * frameWidth);
        const int minimum = std::max(2, tableBits((localColours.empty() ? colours : localColours).size()));
        out += lzw(stored, minimum, restartWhenFull);
        if (secondFrame) {
            out += '\x2C' + u16(0) + u16(0) + u16(width) + u16(height) + '\0';
            out += lzw(std::vector<uint8_t>(size_t(width) * height, 1), minimum, true);
        }
        return out + ';';
    }

    Pixel expected(int x, int y) const {
        const int fx = x - left, fy = y - top;
        if (fx < 0 || fy < 0 || fx >= frameWidth || fy >= frameHeight) return {};
        const int index = indexes[size_t(fy) * frameWidth + fx];
        if (index == transparent) return {};
        return (localColours.empty() ? colours : localColours)[index];
    }
};

// `count` colours, all opaque and told apart.
std::vector<Pixel> palette(int count, int seed = 0) {
    std::vector<Pixel> colours;
    for (int i = 0; i < count; ++i) colours.push_back({(i * 37 + seed) % 256, (i * 91 + 3 * seed) % 256, (i * 53 + 7) % 256, 255});
    return colours;
}

bool near(const Pixel& a, const Pixel& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
           std::abs(a.a - b.a) <= tolerance;
}

// `jpeg` with an APP1 "Exif" segment in front of its other segments, holding one directory
// entry: tag 0x0112 (orientation), type SHORT, count 1, value `exif`.
std::string withExifOrientation(const std::string& jpeg, int exif, bool bigEndian = false) {
    std::string tiff = bigEndian ? std::string("MM\0\x2a\0\0\0\x08", 8) : std::string("II\x2a\0\x08\0\0\0", 8);
    auto u16 = [&](int v) {
        return bigEndian ? std::string{char(v >> 8), char(v & 255)} : std::string{char(v & 255), char(v >> 8)};
    };
    tiff += u16(1) + u16(0x0112) + u16(3) + (bigEndian ? std::string("\0\0\0\1", 4) : std::string("\1\0\0\0", 4)) +
            u16(exif) + std::string(2, '\0') + std::string(4, '\0');
    std::string app1 = std::string("Exif\0\0", 6) + tiff;
    size_t length = app1.size() + 2;
    std::string segment = std::string("\xFF\xE1") + char(length >> 8) + char(length & 255) + app1;
    return jpeg.substr(0, 2) + segment + jpeg.substr(2);
}

std::string describe(const Pixel& p) {
    return "(" + std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + "," + std::to_string(p.a) + ")";
}

uint32_t crc32Of(std::string_view bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// `image`'s pixels as an Adam7-interlaced RGB PNG (what Image's own encoder never writes): rows
// of each of the seven passes, unfiltered, in stored deflate blocks.
std::string interlacedPng(const Image& image) {
    const int width = image.pixelWidth(), height = image.pixelHeight();
    auto be32 = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
    std::string raw;
    const int x0[] = {0, 4, 0, 2, 0, 1, 0}, y0[] = {0, 0, 4, 0, 2, 0, 1};
    const int dx[] = {8, 8, 4, 4, 2, 2, 1}, dy[] = {8, 8, 8, 4, 4, 2, 2};
    for (int pass = 0; pass < 7; ++pass) {
        if (x0[pass] >= width) continue;
        for (int y = y0[pass]; y < height; y += dy[pass]) {
            raw += '\0';
            for (int x = x0[pass]; x < width; x += dx[pass]) {
                const Pixel p = image.pixel(x, y);
                raw += {char(p.r), char(p.g), char(p.b)};
            }
        }
    }
    std::string zlib = "\x78\x01";
    for (size_t at = 0; at < raw.size(); at += 65535) {
        const size_t length = std::min<size_t>(65535, raw.size() - at);
        zlib += char(at + length == raw.size() ? 1 : 0);
        zlib += {char(length & 0xFF), char(length >> 8), char(~length & 0xFF), char((~length >> 8) & 0xFF)};
        zlib += raw.substr(at, length);
    }
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) a = (a + c) % 65521, b = (b + a) % 65521;
    zlib += be32(b << 16 | a);
    auto chunk = [&](const std::string& type, const std::string& data) {
        return be32(uint32_t(data.size())) + type + data + be32(crc32Of(type + data));
    };
    return std::string("\x89PNG\r\n\x1a\n", 8) +
           chunk("IHDR", be32(width) + be32(height) + std::string("\x08\x02\x00\x00\x01", 5)) + chunk("IDAT", zlib) +
           chunk("IEND", "");
}

}  // namespace

TEST(Image, EveryOrientationTurnsTheRawPixelsUpright) {
    // Where the raw top-left, top-right and bottom-left pixels of a 4 x 3 picture land when shown
    // upright (W x H is the upright size).
    struct Case {
        Orientation orientation;
        int w, h;  // upright size
        int tl[2], tr[2], bl[2];
    };
    const Case cases[] = {
        {Orientation::Up, 4, 3, {0, 0}, {3, 0}, {0, 2}},
        {Orientation::Down, 4, 3, {3, 2}, {0, 2}, {3, 0}},
        {Orientation::Left, 3, 4, {0, 3}, {0, 0}, {2, 3}},
        {Orientation::Right, 3, 4, {2, 0}, {2, 3}, {0, 0}},
        {Orientation::UpMirrored, 4, 3, {3, 0}, {0, 0}, {3, 2}},
        {Orientation::DownMirrored, 4, 3, {0, 2}, {3, 2}, {0, 0}},
        {Orientation::LeftMirrored, 3, 4, {0, 0}, {0, 3}, {2, 0}},
        {Orientation::RightMirrored, 3, 4, {2, 3}, {2, 0}, {0, 3}},
    };
    ImagePtr raw = cornerImage(4, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.orientation));
        ImagePtr turned = raw->withOrientation(c.orientation);
        EXPECT_EQ(turned->size().width, c.w);
        EXPECT_EQ(turned->size().height, c.h);
        EXPECT_EQ(turned->pixelWidth(), 4) << "the raw pixels stay as stored";

        // The bitmap made upright, and the picture drawn into a canvas, agree with the table.
        ImagePtr upright = turned->upright();
        ImagePtr drawn = Image::drawn({double(c.w), double(c.h)}, 1, [&](render::Canvas& canvas) {
            canvas.drawImage(*turned, {0, 0, double(c.w), double(c.h)});
        });
        for (ImagePtr result : {upright, drawn}) {
            ASSERT_EQ(result->orientation(), Orientation::Up);
            ASSERT_EQ(result->pixelWidth(), c.w);
            ASSERT_EQ(result->pixelHeight(), c.h);
            EXPECT_EQ(result->pixel(c.tl[0], c.tl[1]), kRed) << describe(result->pixel(c.tl[0], c.tl[1]));
            EXPECT_EQ(result->pixel(c.tr[0], c.tr[1]), kGreen);
            EXPECT_EQ(result->pixel(c.bl[0], c.bl[1]), kBlue);
        }
        // Scaling keeps the orientation applied: a 2x enlargement has red at the same corner.
        ImagePtr big = turned->scaledTo({c.w * 2.0, c.h * 2.0});
        EXPECT_EQ(big->pixelWidth(), c.w * 2);
        EXPECT_EQ(big->pixel(c.tl[0] * 2 + (c.tl[0] ? 1 : 0), c.tl[1] * 2 + (c.tl[1] ? 1 : 0)), kRed);
    }
}

TEST(Image, ExifOrientationOfAJpegBecomesItsFlag) {
    render::MainThreadDecodeAllowed decoding;  // the decoder itself under test
    const std::pair<int, Orientation> cases[] = {
        {1, Orientation::Up},           {2, Orientation::UpMirrored},   {3, Orientation::Down},
        {4, Orientation::DownMirrored}, {5, Orientation::LeftMirrored}, {6, Orientation::Right},
        {7, Orientation::RightMirrored}, {8, Orientation::Left},       {0, Orientation::Up},
        {9, Orientation::Up},
    };
    const std::string jpeg = cornerImage(8, 6, false)->encodeJPEG(0.9);
    ASSERT_FALSE(jpeg.empty());
    for (auto [exif, orientation] : cases) {
        for (bool bigEndian : {false, true}) {
            SCOPED_TRACE(exif);
            ImagePtr image = Image::fromData(withExifOrientation(jpeg, exif, bigEndian));
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->orientation(), orientation);
        }
    }
}

TEST(Image, PngAndJpegRoundTrips) {
    render::MainThreadDecodeAllowed decoding;  // the decoder itself under test
    ImagePtr source = Image::drawn({20, 10}, 2, [](render::Canvas& c) {
        c.fillRect({0, 0, 10, 10}, {1, 0, 0, 1});
        c.fillRect({10, 0, 10, 5}, {0, 0, 1, 1});
        c.fillRect({10, 5, 10, 5}, {0, 1, 0, 0.5});  // half transparent
    });
    // The quick encoding (screenshots) keeps the same pixels, half-transparent ones included.
    for (const std::string& bytes : {source->encodePNG(), source->encodePNGQuickly()}) {
        ImagePtr png = Image::fromData(bytes, 2);
        ASSERT_NE(png, nullptr);
        EXPECT_TRUE(png->hasAlpha());
        EXPECT_EQ(png->size().width, 20);
        for (auto [x, y] : {std::pair{3, 3}, {30, 3}, {30, 15}, {39, 19}})
            EXPECT_TRUE(near(png->pixel(x, y), source->pixel(x, y), 1)) << describe(png->pixel(x, y));
    }

    ImagePtr opaque = cornerImage(16, 16, false)->scaledTo({64, 64});
    EXPECT_FALSE(opaque->hasAlpha());
    const std::string good = opaque->encodeJPEG(0.95), poor = opaque->encodeJPEG(0.1);
    ImagePtr jpeg = Image::fromData(good);
    ASSERT_NE(jpeg, nullptr);
    EXPECT_FALSE(jpeg->hasAlpha());
    EXPECT_EQ(jpeg->pixelWidth(), 64);
    EXPECT_LT(poor.size(), good.size()) << "lower quality, fewer bytes";
    EXPECT_TRUE(near(jpeg->pixel(1, 1), kRed, 24)) << describe(jpeg->pixel(1, 1));
    EXPECT_TRUE(near(jpeg->pixel(32, 32), kGrey, 8));
    // Transparent parts have no alpha to go to in a JPEG: they come out black.
    ImagePtr clear = Image::drawn({8, 8}, 1, [](render::Canvas&) {});
    EXPECT_TRUE(near(Image::fromData(clear->encodeJPEG(1))->pixel(4, 4), {0, 0, 0, 255}, 4));
    // withAlpha of a JPEG picture has alpha and the same pixels.
    EXPECT_TRUE(jpeg->withAlpha()->hasAlpha());
    EXPECT_EQ(jpeg->withAlpha()->pixel(32, 32), jpeg->pixel(32, 32));
}

// Pictures written again as JPEG (the kept launch pictures) come out as a whole decode and
// encode gives them, whether they went through a row at a time or not.
TEST(Image, PicturesEncodedAgainAsJpegMatchTheirWholeDecode) {
    render::MainThreadDecodeAllowed decoding;  // the decoder itself under test
    // Many colours, so that the encoded picture spans more than one piece of output (16 KB).
    ImagePtr busy = Image::drawn({600, 400}, 1, [](render::Canvas& c) {
        for (int x = 0; x < 600; x += 12)
            for (int y = 0; y < 400; y += 8)
                c.fillRect({double(x), double(y), 12, 8}, {(x % 256) / 255.0, (y % 256) / 255.0, ((x + y) % 256) / 255.0, 1});
    }, true);
    const std::string jpeg = busy->encodeJPEG(0.95);
    ASSERT_GT(busy->encodeJPEG(0.9).size(), 16384u);
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"JPEG shown as stored", jpeg},
        {"JPEG with an upright EXIF orientation", withExifOrientation(jpeg, 1)},
        {"JPEG turned by its EXIF orientation", withExifOrientation(jpeg, 6)},
        {"tiny JPEG", cornerImage(2, 2, false)->encodeJPEG(0.9)},
        {"cut-off JPEG", jpeg.substr(0, jpeg.size() / 2)},
        {"PNG with transparency", cornerImage(30, 20)->encodePNG()},
        {"GIF", kGif},
        {"SVG", kSmallSvg},
        {"no picture", "hello"},
    };
    for (const auto& c : cases) {
        for (double quality : {0.0, 0.9}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(quality));
            ImagePtr whole = Image::fromData(c.bytes);
            const std::string expected = whole ? whole->encodeJPEG(quality) : std::string();
            EXPECT_EQ(Image::jpegFromData(c.bytes, quality), expected);
        }
    }
}

TEST(Image, AnythingThatIsNotAPictureGivesNothing) {
    render::MainThreadDecodeAllowed decoding;  // the decoder itself under test
    std::string png = cornerImage(4, 4)->encodePNG();
    std::string jpeg = cornerImage(40, 40, false)->encodeJPEG(0.8);
    const std::string cases[] = {
        "",
        "hello",
        png.substr(0, 30),
        jpeg.substr(0, jpeg.size() / 3),
        std::string("\xFF\xD8\xFF\xE0", 4) + std::string(100, '\0'),
        "<svg xmlns='http://www.w3.org/2000/svg'",
        "<svg xmlns='http://www.w3.org/2000/svg' width='100000' height='100000'/>",
        "<html><body>not found</body></html>",
        // Sound SVG is no outside picture either: only the app's resources may be vector.
        kSmallSvg,
        "\xEF\xBB\xBF<?xml version='1.0'?>\n" + kSmallSvg,
        std::string("GIF89a\x02\x00\x02\x00", 10),
    };
    for (const std::string& bytes : cases) EXPECT_EQ(Image::fromData(bytes), nullptr) << bytes.substr(0, 20);
    EXPECT_EQ(Image::fromFile("/nonexistent/x.png"), nullptr);
    EXPECT_EQ(Image::fromFile(""), nullptr);
    const auto svgFile = tallyo::test::freshHome() / "picture.svg";
    std::ofstream(svgFile) << kSmallSvg;
    EXPECT_EQ(Image::fromFile(svgFile.string()), nullptr);
    EXPECT_NE(Image::fromResourceData(kSmallSvg), nullptr);
    // Truncated JPEGs decode as far as they go or not at all, but never crash.
    for (size_t cut = 0; cut < jpeg.size(); cut += 37) (void)Image::fromData(jpeg.substr(0, cut));
    // So do GIFs cut anywhere or with bytes changed, and never read past their bytes.
    GifPicture picture;
    picture.width = picture.frameWidth = 30;
    picture.height = picture.frameHeight = 20;
    picture.colours = palette(64);
    std::mt19937 random(20260302);
    for (int i = 0; i < 600; ++i) picture.indexes.push_back(uint8_t(random() % 64));
    const std::string gif = picture.encode();
    for (size_t cut = 0; cut < gif.size(); ++cut) (void)Image::fromData(gif.substr(0, cut));
    for (int round = 0; round < 2000; ++round) {
        std::string damaged = gif;
        for (int edits = 1 + int(random() % 3); edits > 0; --edits) damaged[random() % damaged.size()] = char(random());
        (void)Image::fromData(damaged);
    }
}

// A picture file is opened once and read only when it is a regular file itself, of at most the
// cap, that starts as a picture does; anything else gives nothing, without blocking or reading
// on: a link, a folder, a pipe with no writer, a device that never ends, a file past the cap.
// A picture file is read as it is decoded, never held whole: a picture with more after it is
// read to its end, and junk after a picture's head only as far as its decoder gets.
TEST(Image, PictureFilesAreRegularFilesWithinTheCapThatStartAsPictures) {
    namespace fs = std::filesystem;
    const fs::path home = tallyo::test::freshHome();
    const std::string png = cornerImage(4, 4)->encodePNG();
    const std::string jpeg = cornerImage(16, 16, false)->encodeJPEG(0.8);
    std::ofstream(home / "picture.png", std::ios::binary) << png;
    std::ofstream(home / "picture.jpg", std::ios::binary) << jpeg;
    fs::create_symlink(home / "picture.png", home / "link.png");
    fs::create_directory(home / "folder.png");
    ASSERT_EQ(::mkfifo((home / "pipe.png").c_str(), 0600), 0);
    std::ofstream(home / "text.png") << "not a picture";
    std::ofstream(home / "start.jpg", std::ios::binary) << "\xFF\xD8\xFF";
    // The picture with nothing written after it (a sparse file) up to a size: libpng stops at
    // the picture's end.
    auto padded = [&](const char* name, const char* picture, uint64_t size) {
        fs::copy_file(home / picture, home / name);
        fs::resize_file(home / name, size);
        return home / name;
    };
    // A picture's head, a megabyte of noise, and nothing written after it up to the cap.
    auto junk = [&](const char* name, const std::string& head) {
        std::string bytes = head;
        std::mt19937 random(20260557);
        while (bytes.size() < (size_t(1) << 20)) bytes.push_back(char(random()));
        std::ofstream(home / name, std::ios::binary) << bytes;
        fs::resize_file(home / name, Image::kMaxFileBytes);
        return home / name;
    };
    const uint64_t kHead = 16, kFewMegabytes = uint64_t(4) << 20;
    struct Case {
        const char* name;
        fs::path path;
        bool read;
        uint64_t mostRead;  // bytes read from the file, at most
    } cases[] = {
        {"a picture", home / "picture.png", true, png.size()},
        {"a picture padded to the cap", padded("at-cap.png", "picture.png", Image::kMaxFileBytes), true, png.size()},
        {"a photo padded to the cap", padded("at-cap.jpg", "picture.jpg", Image::kMaxFileBytes), true, kFewMegabytes},
        {"a picture one byte past the cap", padded("past-cap.png", "picture.png", Image::kMaxFileBytes + 1), false, 0},
        {"junk after a photo's header", junk("junk.jpg", jpeg.substr(0, jpeg.find("\xFF\xDA"))), false, kFewMegabytes},
        {"junk after a photo's first bytes", junk("junk-early.jpg", jpeg.substr(0, 3)), false, kFewMegabytes},
        {"junk after a PNG header", junk("junk.png", png.substr(0, 33)), false, kFewMegabytes},
        {"junk after a GIF's screen", junk("junk.gif", kGif.substr(0, 13)), false, kFewMegabytes},
        {"a photo's start marker and zeros to the cap", padded("zeros.jpg", "start.jpg", Image::kMaxFileBytes), false,
         render::codecs::kMaxJpegHeaderBytes + (64 << 10)},
        {"a link to a picture", home / "link.png", false, 0},
        {"a folder", home / "folder.png", false, 0},
        {"a pipe", home / "pipe.png", false, 0},
        {"a device", "/dev/zero", false, 0},
        {"no picture", home / "text.png", false, kHead},
        {"nothing there", home / "missing.png", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint64_t before = render::codecs::fileBytesRead();
        EXPECT_EQ(Image::fromFile(c.path.string()) != nullptr, c.read);
        EXPECT_LE(render::codecs::fileBytesRead() - before, c.mostRead);
        before = render::codecs::fileBytesRead();
        EXPECT_EQ(Image::fromPickedFile(c.path.string(), {2, 2}) != nullptr, c.read);
        EXPECT_LE(render::codecs::fileBytesRead() - before, c.mostRead);
    }
}

// The CRC-32 of PNG chunks, so a rewritten header still reads as sound.
uint32_t pngCrc(std::string_view bytes) { return crc32Of(bytes); }

void putBigEndian(std::string& bytes, size_t at, uint32_t value, int width) {
    for (int i = 0; i < width; ++i) bytes[at + i] = static_cast<char>((value >> (8 * (width - 1 - i))) & 0xFF);
}

TEST(Image, SmallFilesDeclaringHugePicturesAreRefusedBeforeDecoding) {
    render::MainThreadDecodeAllowed decoding;  // the decoder itself under test
    // 20000 x 20000 pixels would take 1.6 GB; the files themselves stay tiny. 8001 x 8000 is
    // the first size past the cap on picked photos, 4001 x 4000 past the one on pictures from
    // outside.
    for (auto [width, height] : {std::pair{20000u, 20000u}, std::pair{8001u, 8000u}, std::pair{4001u, 4000u}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        std::string png = cornerImage(4, 4)->encodePNG();
        putBigEndian(png, 16, width, 4);
        putBigEndian(png, 20, height, 4);
        putBigEndian(png, 29, pngCrc(std::string_view(png).substr(12, 17)), 4);
        std::string jpeg = cornerImage(16, 16, false)->encodeJPEG(0.8);
        const size_t frame = jpeg.find("\xFF\xC0");
        ASSERT_NE(frame, std::string::npos);
        putBigEndian(jpeg, frame + 5, height, 2);
        putBigEndian(jpeg, frame + 7, width, 2);
        // The GIF's canvas and its first frame both declare the size, little-endian.
        std::string gif = kGif;
        for (size_t at : {size_t(6), size_t(30)}) {
            gif[at] = char(width & 0xFF), gif[at + 1] = char(width >> 8);
            gif[at + 2] = char(height & 0xFF), gif[at + 3] = char(height >> 8);
        }
        for (const std::string& bytes : {png, jpeg, gif}) EXPECT_EQ(Image::fromData(bytes), nullptr) << bytes.size();
        EXPECT_EQ(Image::jpegFromData(jpeg, 0.5), "") << "a JPEG written again a row at a time";
    }
    // A large but plausible photo still decodes.
    std::string big = cornerImage(16, 16, false)->scaledTo({3000, 2000})->encodeJPEG(0.5);
    EXPECT_NE(Image::fromData(big), nullptr);

    // A picture past the cap on pictures from outside may still be one the user picks from the
    // library: here a real one of few bytes, a GIF whose one-pixel frame leaves the rest clear.
    GifPicture large;
    large.width = 4001, large.height = 4000, large.frameWidth = 1, large.frameHeight = 1;
    large.colours = palette(2);
    large.indexes = {1};
    const std::string photo = large.encode();
    const auto file = tallyo::test::freshHome() / "photo.gif";
    std::ofstream(file, std::ios::binary) << photo;
    struct Source {
        const char* name;
        ImagePtr image;
        bool decoded;
    };
    const Source sources[] = {
        {"downloaded", Image::fromData(photo), false},
        {"a file from outside", Image::fromFile(file.string()), false},
        {"picked from the library", Image::fromPickedFile(file.string()), true},
    };
    for (const Source& source : sources) {
        SCOPED_TRACE(source.name);
        EXPECT_EQ(source.image != nullptr, source.decoded);
        if (source.image) {
            EXPECT_EQ(source.image->pixelWidth(), 4001);
            EXPECT_EQ(source.image->pixelHeight(), 4000);
            EXPECT_EQ(source.image->pixel(0, 0), large.colours[1]);
        }
    }
}

// The limit holds for the bitmap made, so a picture drawn larger than it declares (an SVG drawn
// at three pixels a point, a scaled or drawn image) cannot pass it either.
TEST(Image, ThePixelLimitHoldsForTheBitmapActuallyMade) {
    using render::codecs::withinPixelLimit;
    struct Size {
        double width, height;
        bool within;
        uint64_t limit = render::codecs::kMaxPixels;
    };
    constexpr uint64_t outside = render::codecs::kMaxOutsidePixels;
    const Size sizes[] = {
        {8000, 8000, true},   {8000, 8001, false},       {7999.5, 8000, true}, {7999.01, 8000.01, false},
        {64e6, 1, true},      {64e6 + 1, 1, false},      {1e300, 1e300, false}, {0, 10, false},
        {-5, -5, false},      {NAN, 10, false},          {INFINITY, 1, false},
        // Pictures from outside: a few phone screens.
        {4000, 4000, true, outside}, {4000, 4001, false, outside}, {16e6, 1, true, outside}, {1, 16e6 + 1, false, outside},
    };
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height) + " within " +
                     std::to_string(size.limit));
        EXPECT_EQ(withinPixelLimit(size.width, size.height, size.limit), size.within);
    }

    auto svg = [](int width, int height) {
        return "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(width) + "' height='" +
               std::to_string(height) + "'><rect width='9' height='9' fill='red'/></svg>";
    };
    struct Picture {
        const char* name;
        std::string bytes;
        bool made;
    };
    const Picture pictures[] = {
        {"118-byte SVG of 8192 x 8192 points", svg(8192, 8192), false},
        {"SVG just over the limit once drawn", svg(2667, 2667), false},
        {"long thin SVG within it", svg(8192, 4), true},
        {"ordinary SVG", svg(400, 300), true},
    };
    for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.name);
        ImagePtr image = Image::fromResourceData(picture.bytes);
        EXPECT_EQ(image != nullptr, picture.made);
        if (image) {
            EXPECT_LE(uint64_t(image->pixelWidth()) * uint64_t(image->pixelHeight()), render::codecs::kMaxPixels);
        }
    }

    ImagePtr small = cornerImage(4, 4);
    EXPECT_EQ(small->scaledTo({10000, 10000}), nullptr);
    EXPECT_EQ(small->scaledTo({3000, 3000}, 3), nullptr);
    EXPECT_NE(small->scaledTo({300, 300}, 3), nullptr);
    EXPECT_EQ(Image::drawn({9000, 9000}, 1, nullptr), nullptr);
}

TEST(Image, SvgPicturesHaveTheirOwnSizeInPoints) {
    ImagePtr image = Image::fromResourceData(kSmallSvg);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->isVector());
    EXPECT_TRUE(image->hasAlpha());
    EXPECT_EQ(image->size().width, 24);
    EXPECT_EQ(image->size().height, 12);
    EXPECT_GE(image->scale(), 2) << "sharp at scale 2";
    // Copies made before the picture is first drawn show the pixels it draws.
    const ImagePtr copies[] = {image->withCapInsets({1, 1, 1, 1}), image->withScale(1), image->withAlpha(),
                               image->withOrientation(Orientation::Down)};
    EXPECT_EQ(image->pixel(3, 3), (Pixel{0, 0x88, 0xfb, 255}));
    EXPECT_EQ(image->pixel(image->pixelWidth() - 2, 3).a, 0);
    for (const ImagePtr& copy : copies) {
        EXPECT_EQ(copy->pixelWidth(), image->pixelWidth());
        EXPECT_EQ(copy->pixel(3, 3), image->pixel(3, 3));
    }
    EXPECT_EQ(copies[3]->upright()->pixel(image->pixelWidth() - 4, image->pixelHeight() - 4), image->pixel(3, 3));
}

TEST(Image, PicturesDecodeWithThePixelsTheirViewNeeds) {
    render::MainThreadDecodeAllowed decoding;  // the decoder itself under test
    // Raw 300 x 120 pictures: red top-left block, green top-right, blue bottom-left. `fit` is
    // upright pixels; the picture keeps the fewest that cover it, never more than it has.
    const std::string png = cornerImage(30, 12)->scaledTo({300, 120})->encodePNG();
    const std::string interlaced = interlacedPng(*cornerImage(30, 12, false)->scaledTo({300, 120}));
    const std::string jpeg = cornerImage(30, 12, false)->scaledTo({300, 120})->encodeJPEG(0.95);
    // EXIF orientation 6 (shown turned clockwise: 120 x 300 upright) in an APP1 segment.
    const std::string app1 = std::string("Exif\0\0II\x2a\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0\x06\0\0\0\0\0\0\0", 32);
    const std::string turned = jpeg.substr(0, 2) + "\xFF\xE1" + char(0) + char(app1.size() + 2) + app1 + jpeg.substr(2);
    struct Case {
        const char* name;
        const std::string& bytes;
        ui::Size fit;
        int pixelWidth, pixelHeight;  // raw
        double pointWidth, pointHeight;  // upright
    };
    const Case cases[] = {
        {"PNG, every pixel", png, {}, 300, 120, 300, 120},
        {"PNG for a smaller view", png, {60, 24}, 60, 24, 300, 120},
        {"PNG, the wider side decides", png, {60, 60}, 150, 60, 300, 120},
        {"PNG for a larger view", png, {900, 360}, 300, 120, 300, 120},
        {"PNG for a view of an odd share of it", png, {43, 17}, 43, 18, 300, 120},
        {"interlaced PNG, every pixel", interlaced, {}, 300, 120, 300, 120},
        {"interlaced PNG for a smaller view: its last pass", interlaced, {60, 24}, 60, 24, 300, 120},
        {"interlaced PNG for a view of most of it", interlaced, {200, 80}, 200, 80, 300, 120},
        {"JPEG, every pixel", jpeg, {}, 300, 120, 300, 120},
        {"JPEG for a smaller view", jpeg, {60, 24}, 60, 24, 300, 120},
        {"JPEG an eighth and a bit", jpeg, {38, 1}, 38, 16, 300, 120},
        {"turned JPEG: the fit is upright", turned, {24, 60}, 60, 24, 120, 300},
        {"GIF for a smaller view", kGif, {1, 1}, 1, 1, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImagePtr image = Image::fromData(c.bytes, 1, c.fit);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->pixelWidth(), c.pixelWidth);
        EXPECT_EQ(image->pixelHeight(), c.pixelHeight);
        EXPECT_EQ(image->size().width, c.pointWidth);
        EXPECT_EQ(image->size().height, c.pointHeight);
        if (&c.bytes == &kGif) continue;
        // The corners stay where they were, whatever the pixels kept.
        const int w = image->pixelWidth() - 1, h = image->pixelHeight() - 1;
        EXPECT_TRUE(near(image->pixel(0, 0), kRed, 100)) << describe(image->pixel(0, 0));
        EXPECT_TRUE(near(image->pixel(w, 0), kGreen, 100)) << describe(image->pixel(w, 0));
        EXPECT_TRUE(near(image->pixel(0, h), kBlue, 100)) << describe(image->pixel(0, h));
        EXPECT_TRUE(near(image->pixel(w / 2, h / 2), kGrey, 8)) << describe(image->pixel(w / 2, h / 2));
    }
    // The GIF's own pixels, every one kept.
    ImagePtr gif = Image::fromData(kGif);
    ASSERT_NE(gif, nullptr);
    EXPECT_EQ(gif->pixel(0, 0), kRed);
    EXPECT_EQ(gif->pixel(1, 0), kGreen);
    EXPECT_EQ(gif->pixel(0, 1), kBlue);
    EXPECT_EQ(gif->pixel(1, 1), (Pixel{255, 255, 255, 255}));
}

// A GIF's first frame is decoded straight into the picture's own pixels: every pixel as its
// colour table says, transparent where the frame has its transparent colour or does not reach.
TEST(Image, GifFirstFramesShowTheirEncodedPixels) {
    render::MainThreadDecodeAllowed decoding;  // the decoder itself under test
    std::mt19937 random(20260301);
    auto noise = [&](int count, int colours) {
        std::vector<uint8_t> indexes(static_cast<size_t>(count));
        for (auto& index : indexes) index = uint8_t(random() % unsigned(colours));
        return indexes;
    };
    auto whole = [](int width, int height, std::vector<Pixel> colours, std::vector<uint8_t> indexes) {
        GifPicture gif;
        gif.width = gif.frameWidth = width;
        gif.height = gif.frameHeight = height;
        gif.colours = std::move(colours);
        gif.indexes = std::move(indexes);
        return gif;
    };
    struct Case {
        const char* name;
        GifPicture gif;
    };
    std::vector<Case> cases = {
        {"noise of 256 colours: the code table fills and starts over", whole(120, 100, palette(256), noise(12000, 256))},
        {"noise of 256 colours: the full code table kept", whole(120, 100, palette(256), noise(12000, 256))},
        {"one colour: each code a pixel longer than the one before", whole(200, 150, palette(4), std::vector<uint8_t>(30000, 1))},
        {"interlaced rows", whole(37, 29, palette(16), noise(37 * 29, 16))},
        {"a smaller frame inside the canvas, with a transparent colour", whole(40, 30, palette(4), noise(20 * 10, 4))},
        {"the frame's own colour table", whole(16, 16, palette(8), noise(16 * 16, 8))},
        {"a frame reaching past the canvas", whole(10, 10, palette(2), noise(8 * 8, 2))},
        {"only the first of two frames", whole(12, 9, palette(4), noise(12 * 9, 4))},
    };
    cases[1].gif.restartWhenFull = false;
    cases[3].gif.interlaced = true;
    {
        GifPicture& gif = cases[4].gif;
        gif.left = 5, gif.top = 7, gif.frameWidth = 20, gif.frameHeight = 10, gif.transparent = 3;
    }
    cases[5].gif.localColours = palette(8, 100);
    {
        GifPicture& gif = cases[6].gif;
        gif.left = 6, gif.top = 6, gif.frameWidth = 8, gif.frameHeight = 8;
    }
    cases[7].gif.secondFrame = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImagePtr image = Image::fromData(c.gif.encode());
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->pixelWidth(), c.gif.width);
        ASSERT_EQ(image->pixelHeight(), c.gif.height);
        int wrong = 0;
        for (int y = 0; y < c.gif.height; ++y)
            for (int x = 0; x < c.gif.width; ++x)
                if (image->pixel(x, y) != c.gif.expected(x, y) && wrong++ == 0)
                    ADD_FAILURE() << "first wrong pixel (" << x << ", " << y << "): " << describe(image->pixel(x, y))
                                  << " for " << describe(c.gif.expected(x, y));
        EXPECT_EQ(wrong, 0);
    }
}

// A picture's size is read from its header, never by decoding it: cheap whatever follows.
TEST(Image, SizesAreReadFromTheHeaderWithoutDecoding) {
    const std::string jpeg = cornerImage(30, 12, false)->encodeJPEG(0.9);
    auto pngOf = [](uint32_t width, uint32_t height) {
        std::string png = cornerImage(4, 4)->encodePNG();
        putBigEndian(png, 16, width, 4);
        putBigEndian(png, 20, height, 4);
        return png;
    };
    std::string tallGif = kGif;
    tallGif[6] = 1, tallGif[7] = 0, tallGif[8] = char(0xFF), tallGif[9] = char(0xFF);
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<ui::Size> size;
    };
    const Case cases[] = {
        {"PNG", cornerImage(30, 12)->encodePNG(), ui::Size{30, 12}},
        {"JPEG", jpeg, ui::Size{30, 12}},
        {"JPEG shown turned by its EXIF orientation", withExifOrientation(jpeg, 6), ui::Size{12, 30}},
        {"JPEG cut after its frame header", jpeg.substr(0, jpeg.find("\xFF\xDA") + 2), std::nullopt},
        {"JPEG cut right after its scan header", jpeg.substr(0, jpeg.find("\xFF\xDA") + 14), ui::Size{30, 12}},
        {"GIF: its logical screen", kGif, ui::Size{2, 2}},
        {"a progressive JPEG of 10,000 scans", tallyo::test::scanFloodJpeg(4000, 3000, 9999), ui::Size{4000, 3000}},
        {"PNG of more pixels than a picture from outside may have", pngOf(4001, 4000), std::nullopt},
        // A side no bitmap may have, within the pixel count: refused as its decode is.
        {"PNG one pixel wide and 16,000,000 high", pngOf(1, 16'000'000), std::nullopt},
        {"PNG of the longest side a bitmap may have", pngOf(1, 32767), ui::Size{1, 32767}},
        {"GIF one pixel wide and 65,535 high", tallGif, std::nullopt},
        {"an arithmetic-coded JPEG", tallyo::test::encodedJpeg(64, 48, {.arithmetic = true}), std::nullopt},
        {"PNG cut inside its header", cornerImage(30, 12)->encodePNG().substr(0, 20), std::nullopt},
        {"a photo's start marker and zeros", std::string("\xFF\xD8\xFF", 3) + std::string(8 << 20, '\0'), std::nullopt},
        {"no picture", "hello", std::nullopt},
        {"SVG", kSmallSvg, std::nullopt},
    };
    const uint64_t decodes = render::codecs::decodesStarted();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ui::Size> size = Image::sizeFromData(c.bytes);
        ASSERT_EQ(size.has_value(), c.size.has_value());
        if (size) {
            EXPECT_EQ(size->width, c.size->width);
            EXPECT_EQ(size->height, c.size->height);
        }
    }
    EXPECT_EQ(render::codecs::decodesStarted(), decodes) << "no picture was decoded";
}

// A JPEG's decode is refused, as an unreadable picture is: arithmetic-coded, from its header;
// past a bound number of scans, counted from its markers before any is decoded; past a budget
// of work over all its scans, of time, or of corrupt data read past; and where the decoder
// would hold much more memory than the pixels it makes. Within them it decodes, from bytes and
// from a file alike.
TEST(Image, JpegDecodesAreBoundedInScansWorkTimeAndMemory) {
    render::MainThreadDecodeAllowed decoding;
    using render::codecs::kMaxJpegScans;
    using tallyo::test::encodedJpeg;
    using tallyo::test::scanFloodJpeg;
    constexpr uint64_t outside = render::codecs::kMaxOutsidePixels, picked = render::codecs::kMaxPixels;
    // A photo's head whose blocks each end in a restart marker (475 of them), then zeros: every
    // restart is lost, and what decodes is stripes.
    const std::string photo = encodedJpeg(400, 304, {.restartInterval = 1});
    const std::string zeros = photo.substr(0, photo.find("\xFF\xDA") + 14) + std::string(200'000, '\0');
    // A 16 MP photo with a restart marker after each of its 250,000 blocks of colour, 97 of its
    // intervals spoilt: each holds a hundred bytes of ones (a 0xFF is followed by a stuffed
    // zero), which no code reads, so each gives warnings for each block and for its leftover bytes.
    const std::string whole = encodedJpeg(4000, 4000, {.restartInterval = 1, .fullChroma = true});
    const std::string damaged = [&whole] {
        std::string out;
        out.reserve(whole.size() + 97 * 200);
        size_t from = whole.find("\xFF\xDA");
        from += 2 + ((size_t(uint8_t(whole[from + 2])) << 8) | uint8_t(whole[from + 3]));
        out.append(whole, 0, from);
        int interval = 0, spoilt = 0;
        for (size_t at = from; at < whole.size();) {
            const size_t marker = whole.find('\xFF', at);
            const bool restart = marker + 1 < whole.size() && (uint8_t(whole[marker + 1]) & 0xF8) == 0xD0;
            if (marker == std::string::npos || !restart) {
                const size_t end = marker == std::string::npos ? whole.size() : marker + 2;
                out.append(whole, at, end - at);
                at = end;
                continue;
            }
            if (interval++ % 2577 == 1000 && spoilt < 97) {
                ++spoilt;
                for (int i = 0; i < 100; ++i) out += std::string("\xFF\x00", 2);
            } else {
                out.append(whole, at, marker - at);
            }
            out.append(whole, marker, 2);
            at = marker + 2;
        }
        EXPECT_EQ(interval, 250'000 - 1) << "restart markers between the intervals";
        EXPECT_EQ(spoilt, 97);
        return out;
    }();
    // The same photo with 2,500 of its intervals gone in one run, markers and all, from its
    // 1,000th: no multiple of eight, so the next marker's number is not the one expected, and
    // every later one neither, were they counted on from it.
    const std::string cut = [&whole] {
        std::vector<size_t> markers;
        size_t from = whole.find("\xFF\xDA");
        from += 2 + ((size_t(uint8_t(whole[from + 2])) << 8) | uint8_t(whole[from + 3]));
        for (size_t at = whole.find('\xFF', from); at != std::string::npos && at + 1 < whole.size(); at = whole.find('\xFF', at + 2))
            if ((uint8_t(whole[at + 1]) & 0xF8) == 0xD0) markers.push_back(at);
        EXPECT_EQ(markers.size(), 250'000u - 1);
        return whole.substr(0, markers[999]) + whole.substr(markers[3499]);
    }();
    struct Case {
        const char* name;
        std::string bytes;
        uint64_t maxPixels;
        bool decoded;
        bool soundHeader = true;
        double seconds = -1;  // the budget of the pixels the picture declares
    };
    // 6400 x 4000 grey: 400,000 blocks a scan, so that 94 scans, within the bound of scans, pass
    // the bound of blocks read.
    const Case cases[] = {
        {"a few scans", scanFloodJpeg(64, 48, 9), outside, true},
        {"the bound's worth of scans", scanFloodJpeg(64, 48, kMaxJpegScans - 1), outside, true},
        {"one scan past the bound", scanFloodJpeg(64, 48, kMaxJpegScans), outside, false},
        {"a chat's picture of 10,000 scans", scanFloodJpeg(4000, 3000, 9999), outside, false},
        {"a large photo of a few scans", scanFloodJpeg(6400, 4000, 9), picked, true},
        {"a large photo within the bound of scans, past the one of blocks", scanFloodJpeg(6400, 4000, 94), picked, false},
        {"a picture of 98 refinement scans", encodedJpeg(64, 48, {.refinementScans = 98}), outside, true},
        {"arithmetic-coded", encodedJpeg(64, 48, {.arithmetic = true}), outside, false, false},
        {"arithmetic-coded in 98 refinement scans", encodedJpeg(64, 48, {.arithmetic = true, .refinementScans = 98}),
         outside, false, false},
        {"arithmetic-coded and progressive", encodedJpeg(64, 48, {.arithmetic = true, .progressive = true}), outside,
         false, false},
        {"a photo with restart markers", photo, outside, true},
        {"the photo cut two thirds of the way", photo.substr(0, photo.size() * 2 / 3), outside, true},
        {"a photo's head and zeros", zeros, outside, false},
        {"a photo with 97 of its 250,000 restart intervals lost", damaged, outside, true},
        {"a photo with 2,500 of its 250,000 restart intervals lost in one run", cut, outside, true},
        {"a decode past its time", scanFloodJpeg(64, 48, 9), outside, false, true, 0},
        // A thumbnail of 64 megapixels in many scans holds the coefficients of every pixel
        // (128 MB), as its whole decode does: a picked photo may.
        {"a thumbnail of a progressive photo of 64 MP", scanFloodJpeg(8000, 8000, 1), picked, true},
        {"a thumbnail of a progressive photo within the bound", scanFloodJpeg(5600, 4000, 1), picked, true},
    };
    const auto file = tallyo::test::freshHome() / "picture.jpg";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double before = render::codecs::setJpegDecodeSeconds(c.seconds);
        std::shared_ptr<void> restore(nullptr, [&](void*) { render::codecs::setJpegDecodeSeconds(before); });
        EXPECT_EQ(render::codecs::decodeJPEG(c.bytes, {8, 8}, c.maxPixels).surface != nullptr, c.decoded);
        // A file is read as it is decoded: its scans are counted ahead of the decoder's reading.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
        EXPECT_EQ(Image::fromPickedFile(file.string(), {8, 8}) != nullptr, c.decoded) << "from a file";
        if (c.maxPixels != outside) continue;
        // What the app reads from outside: a picture, its size, and the picture written again.
        ImagePtr image = Image::fromData(c.bytes);
        ASSERT_EQ(image != nullptr, c.decoded);
        if (image) {
            EXPECT_TRUE(near(image->pixel(image->pixelWidth() / 2, image->pixelHeight() / 2), kGrey, 2));
        }
        EXPECT_EQ(Image::sizeFromData(c.bytes).has_value(), c.soundHeader);
        EXPECT_EQ(Image::jpegFromData(c.bytes, 0.5).empty(), !c.decoded);
    }
}

// A progressive photo holds the coefficients of all its pixels until its last scan is read,
// whatever the size it is decoded at: every photo a path accepts by its header (16 MP from
// outside, 64 MP picked) decodes at every fit that path asks for, and one past it is refused
// from its header, which says it is too large. (The picker's tests take the picked photos of
// 24 to 64 MP through the picker itself.)
TEST(Image, ProgressivePhotosDecodeAtEveryFitTheirPathAsksFor) {
    render::MainThreadDecodeAllowed decoding;
    using tallyo::test::encodedJpeg;
    // A photo of libjpeg's own progression (ten scans), red growing to the right and green
    // downwards, so that every fit shows the same colours at the same places.
    auto photo = [](int width, int height, bool fullChroma) {
        return encodedJpeg(width, height, {.progressive = true, .quality = 85, .fullChroma = fullChroma},
                           [width, height](int y, unsigned char* rgb) {
                               const auto green = static_cast<unsigned char>(int64_t(y) * 255 / (height - 1));
                               for (int x = 0; x < width; ++x) {
                                   rgb[x * 3] = static_cast<unsigned char>(int64_t(x) * 255 / (width - 1));
                                   rgb[x * 3 + 1] = green;
                                   rgb[x * 3 + 2] = 96;
                               }
                           });
    };
    // A photo's header declaring another size, for the sizes refused before any decode.
    auto declaring = [](std::string bytes, int width, int height) {
        const size_t frame = bytes.find("\xFF\xC2");
        bytes[frame + 5] = char(height >> 8), bytes[frame + 6] = char(height & 0xFF);
        bytes[frame + 7] = char(width >> 8), bytes[frame + 8] = char(width & 0xFF);
        return bytes;
    };
    enum class Path { Outside, Picked };
    // What views ask for: every pixel, a 100-point view at scale 2, a tiny view; a picker's grid
    // cell and its chosen picture.
    const std::vector<ui::Size> outsideFits = {{}, {200, 200}, {8, 8}};
    const std::vector<ui::Size> pickedFits = {{182, 182}, {640, 640}};
    struct Case {
        const char* name;
        std::function<std::string()> bytes;
        Path path;
        int width, height;
        bool decoded = true;
    };
    const Case cases[] = {
        {"12 MP, 4:2:0, from outside", [&] { return photo(4000, 3000, false); }, Path::Outside, 4000, 3000},
        {"12 MP, 4:4:4, from outside", [&] { return photo(4000, 3000, true); }, Path::Outside, 4000, 3000},
        {"16 MP, 4:4:4, from outside", [&] { return photo(4000, 4000, true); }, Path::Outside, 4000, 4000},
        {"a side more than a picture from outside may have", [&] { return declaring(photo(400, 300, true), 4001, 4000); },
         Path::Outside, 4001, 4000, false},
        {"12 MP, 4:4:4, picked", [&] { return photo(4000, 3000, true); }, Path::Picked, 4000, 3000},
        {"64.1 MP, past what a picked photo may have", [&] { return declaring(photo(400, 300, false), 9248, 6936); },
         Path::Picked, 9248, 6936, false},
    };
    const auto file = tallyo::test::freshHome() / "photo.jpg";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = c.bytes();
        ASSERT_FALSE(bytes.empty());
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        EXPECT_EQ(Image::pickedFileTooLarge(file.string()), c.path == Path::Picked && !c.decoded);
        for (const ui::Size& fit : c.path == Path::Outside ? outsideFits : pickedFits) {
            SCOPED_TRACE(testing::Message() << "fit " << fit.width << " x " << fit.height);
            ImagePtr image;
            if (c.path == Path::Outside) {
                image = Image::fromData(bytes, 1, fit);
            } else {
                image = Image::fromPickedFile(file.string(), fit);
            }
            ASSERT_EQ(image != nullptr, c.decoded);
            if (!image) continue;
            EXPECT_EQ(image->size(), (ui::Size{double(c.width), double(c.height)}));
            // The fewest pixels that cover the fit.
            if (fit.width > 0) {
                EXPECT_GE(image->pixelWidth(), fit.width);
                EXPECT_GE(image->pixelHeight(), fit.height);
                EXPECT_TRUE(image->pixelWidth() < fit.width + 1 || image->pixelHeight() < fit.height + 1);
            } else {
                EXPECT_EQ(image->pixelWidth(), c.width);
            }
            const int w = image->pixelWidth() - 1, h = image->pixelHeight() - 1;
            EXPECT_TRUE(near(image->pixel(0, 0), Pixel{0, 0, 96, 255}, 24)) << describe(image->pixel(0, 0));
            EXPECT_TRUE(near(image->pixel(w, h), Pixel{255, 255, 96, 255}, 24)) << describe(image->pixel(w, h));
            EXPECT_TRUE(near(image->pixel(w / 2, h / 2), Pixel{128, 128, 96, 255}, 24)) << describe(image->pixel(w / 2, h / 2));
        }
    }
    std::filesystem::remove(file);
}

// The tests fail a case that decodes outside bytes on the main thread; a worker may, and a test
// reading back a picture it made says so.
TEST(Image, DecodingOutsideBytesOnTheMainThreadIsReported) {
    const std::string png = cornerImage(4, 4)->encodePNG();
    int reported = 0;
    auto before = render::setMainThreadDecodeCheck([&] { ++reported; });
    (void)Image::fromData(png);
    (void)Image::jpegFromData(png, 0.5);
    EXPECT_EQ(reported, 2) << "each decode of outside bytes on the main thread";
    (void)Image::sizeFromData(png);
    (void)Image::fromResourceData(png);
    std::thread([&] { (void)Image::fromData(png); }).join();
    {
        render::MainThreadDecodeAllowed reading;
        (void)Image::fromData(png);
    }
    EXPECT_EQ(reported, 2) << "headers, the app's own pictures, workers and a test's reading pass";
    render::setMainThreadDecodeCheck(std::move(before));
}

namespace {

// Every place for large pictures taken by threads of its own until it goes. A bound ends the
// holding only when a case failed: what waits for a place then gets one, and the case says so.
class LargePlacesTaken {
public:
    LargePlacesTaken() {
        for (int i = 0; i < render::codecs::kMaxConcurrentDecodes; ++i)
            holders_.emplace_back([this] {
                render::codecs::DecodeSlot place;
                std::unique_lock lock(mutex_);
                ++holding_;
                taken_.notify_all();
                if (!letGo_.wait_for(lock, std::chrono::seconds(60), [this] { return let_; })) boundPassed_ = true;
            });
        std::unique_lock lock(mutex_);
        taken_.wait(lock, [this] { return holding_ == render::codecs::kMaxConcurrentDecodes; });
    }
    // Gives the places back.
    void giveBack() {
        {
            std::lock_guard lock(mutex_);
            let_ = true;
        }
        letGo_.notify_all();
        for (auto& holder : holders_) holder.join();
        holders_.clear();
    }
    bool boundPassed() {
        std::lock_guard lock(mutex_);
        return boundPassed_;
    }
    ~LargePlacesTaken() {
        {
            std::lock_guard lock(mutex_);
            let_ = true;
        }
        letGo_.notify_all();
        for (auto& holder : holders_) holder.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable taken_, letGo_;
    int holding_ = 0;
    bool let_ = false, boundPassed_ = false;
    std::vector<std::thread> holders_;
};

}  // namespace

// Large pictures decode at most kMaxConcurrentDecodes at once in the process; small ones (by
// their header) and the app's own pictures never wait for them, and the main thread never waits
// for a place: with every place taken by large decodes it draws a screen of icons it has not
// shown before, and reads a picture file the app wrote.
TEST(Image, LargeDecodesWaitForAPlaceAndNothingElseWaitsBehindThem) {
    namespace fs = std::filesystem;
    const fs::path home = tallyo::test::freshHome();
    fs::create_directories(home / "resources" / "images" / "fresh");
    for (int i = 0; i < 6; ++i)
        std::ofstream(home / "resources" / "images" / "fresh" / ("icon" + std::to_string(i) + "@2x.png"), std::ios::binary)
            << cornerImage(48, 48)->encodePNG();
    setenv("TALLYO_RESOURCES", (home / "resources").c_str(), 1);
    core::Bundle::reset();
    const std::string small = cornerImage(40, 20)->encodePNG();
    const std::string large = tallyo::test::encodedJpeg(2400, 1800, {});  // past a small picture's pixels
    ASSERT_FALSE(render::codecs::decodesQuickly(large));
    // Few pixels, but work of a large one: each of its scans is a pass over all of them.
    const std::string manyScans = tallyo::test::encodedJpeg(1000, 1000, {.refinementScans = 77});
    // A photo of a small picture's pixels in libjpeg's own ten scans, and a thumbnail of as many
    // scans as the first: both the work of small ones.
    const std::string progressive = tallyo::test::encodedJpeg(2000, 1500, {.progressive = true});
    const std::string thumbnail = tallyo::test::encodedJpeg(300, 300, {.refinementScans = 77});
    const fs::path file = home / "avatar.jpg";
    std::ofstream(file, std::ios::binary) << large;
    auto screenOfNewIcons = [] {
        auto screen = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 80});
        for (int i = 0; i < 6; ++i) {
            auto icon = std::make_shared<ui::ImageView>(ui::Rect{i * 52.0, 10, 48, 48});
            icon->setImage(Image::named("fresh/icon" + std::to_string(i)));
            if (!icon->image()) return ImagePtr();
            screen->addSubview(icon);
        }
        return render::snapshot(*screen, 2);
    };
    struct Case {
        const char* name;
        std::function<ImagePtr()> decode;
        bool onWorker;
        bool waits;
    };
    const Case cases[] = {
        {"a large picture from outside, on a worker", [&] { return Image::fromData(large); }, true, true},
        {"a small picture from outside, on a worker", [&] { return Image::fromData(small); }, true, false},
        {"a picture of few pixels and many scans, on a worker", [&] { return Image::fromData(manyScans); }, true, true},
        {"a small progressive photo, on a worker", [&] { return Image::fromData(progressive); }, true, false},
        {"a thumbnail of many scans, on a worker", [&] { return Image::fromData(thumbnail); }, true, false},
        {"a picture of the app's own, on a worker", [&] { return Image::fromResourceData(large); }, true, false},
        {"a screen of new icons, on the main thread", screenOfNewIcons, false, false},
        {"a picture file the app wrote, on the main thread", [&] { return Image::fromFile(file.string()); }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LargePlacesTaken taken;
        const int waitingBefore = render::codecs::decodesWaiting();
        ImagePtr decoded;
        std::atomic<bool> done{false};
        if (c.onWorker) {
            std::thread worker([&] {
                decoded = c.decode();
                done = true;
            });
            if (c.waits) {
                while (render::codecs::decodesWaiting() == waitingBefore && !done) std::this_thread::yield();
                EXPECT_FALSE(done.load());
                taken.giveBack();
            }
            worker.join();
        } else {
            decoded = c.decode();
        }
        EXPECT_NE(decoded, nullptr);
        EXPECT_EQ(taken.boundPassed(), false) << "it waited for a place";
    }
    fs::remove(file);
}

TEST(Image, NamedImagesComeFromTheImagesFolderSharpestFirst) {
    namespace fs = std::filesystem;
    fs::path resources = tallyo::test::freshHome() / "resources";
    fs::create_directories(resources / "images" / "tab");
    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(resources / "images" / name, std::ios::binary) << bytes;
    };
    write("icon.png", Image::filled({10, 10}, 1, {1, 0, 0, 1})->encodePNG());
    write("icon@2x.png", Image::filled({10, 10}, 2, {0, 1, 0, 1})->encodePNG());
    write("only.png", Image::filled({7, 5}, 1, {0, 0, 1, 1})->encodePNG());
    write("tab/home.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='25' height='25'/>");
    fs::create_directories(resources / "secret");
    std::ofstream(resources / "secret" / "key.png", std::ios::binary) << Image::filled({1, 1}, 1, {1, 1, 1, 1})->encodePNG();
    setenv("TALLYO_RESOURCES", resources.c_str(), 1);
    core::Bundle::reset();

    ImagePtr icon = Image::named("icon");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->scale(), 2);
    EXPECT_EQ(icon->size().width, 10);
    EXPECT_EQ(icon->pixel(0, 0), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(Image::named("icon"), icon) << "cached";
    EXPECT_EQ(Image::named("icon.png"), Image::named("icon.png"));
    ASSERT_NE(Image::named("only"), nullptr);
    EXPECT_EQ(Image::named("only")->size().width, 7);
    ASSERT_NE(Image::named("tab/home"), nullptr);
    EXPECT_EQ(Image::named("tab/home")->size().width, 25);

    for (const char* bad : {"", "missing", "../secret/key", "tab/../../secret/key", "/etc/hostname", "./icon",
                            "tab//home", "..\\secret\\key"})
        EXPECT_EQ(Image::named(bad), nullptr) << bad;
}

TEST(Image, StretchableImagesKeepTheirCapsAndStretchTheMiddle) {
    // 30 x 30 points at scale 2: a 10-point red frame around a blue middle.
    ImagePtr frame = Image::drawn({30, 30}, 2, [](render::Canvas& c) {
        c.fill({1, 0, 0, 1});
        c.fillRect({10, 10, 10, 10}, {0, 0, 1, 1});
    })->withCapInsets({10, 10, 10, 10});
    struct Case {
        double w, h;
    };
    for (Case size : {Case{100, 60}, Case{30, 30}, Case{200, 24}}) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        ImagePtr out = Image::drawn({size.w, size.h}, 2, [&](render::Canvas& c) { c.drawImage(*frame, {0, 0, size.w, size.h}); });
        auto at = [&](double x, double y) { return out->pixel(int(x * 2), int(y * 2)); };
        // Caps keep their 10 points whatever the size (shrunk together when the size is smaller).
        double cap = std::min(10.0, size.h / 2);
        EXPECT_EQ(at(1, 1), kRed);
        EXPECT_EQ(at(size.w - 1, size.h - 1), kRed);
        EXPECT_EQ(at(size.w / 2, cap - 0.5), kRed) << "top edge as thick as the cap";
        EXPECT_EQ(at(9.5, size.h / 2), kRed) << "left edge as thick as the cap";
        if (size.h > 20) {
            EXPECT_EQ(at(10.5, 10.5), kBlue) << "middle starts right after the caps";
            EXPECT_EQ(at(size.w - 10.5, size.h - 10.5), kBlue);
            EXPECT_EQ(at(size.w / 2, size.h / 2), kBlue);
        }
    }
    // A cap-only picture (no middle pixels) stretches its centre line without a seam.
    ImagePtr dot = Image::drawn({2, 2}, 1, [](render::Canvas& c) { c.fill({0, 0, 1, 1}); })->withCapInsets({1, 1, 1, 1});
    ImagePtr out = Image::drawn({40, 40}, 1, [&](render::Canvas& c) { c.drawImage(*dot, {0, 0, 40, 40}); });
    EXPECT_EQ(out->pixel(20, 20), kBlue);
    EXPECT_EQ(out->pixel(39, 0), kBlue);
}

TEST(Image, GaussianBlurSpreadsLikeAGaussian) {
    const double sigma = 3;
    ImagePtr dot = Image::drawn({41, 41}, 1, [](render::Canvas& c) { c.fillRect({20, 20, 1, 1}, {1, 1, 1, 1}); });
    ImagePtr blurred = dot->blurred(sigma);
    ASSERT_EQ(blurred->pixelWidth(), 41);
    ImagePtr square = Image::drawn({41, 41}, 1, [](render::Canvas& c) { c.fillRect({15, 15, 11, 11}, {1, 1, 1, 1}); });
    ImagePtr spread = square->blurred(sigma);
    double total = 0;
    for (int y = 0; y < 41; ++y)
        for (int x = 0; x < 41; ++x) total += spread->pixel(x, y).a;
    EXPECT_NEAR(total, 121 * 255, 121 * 255 * 0.01) << "nothing gained or lost";
    const double peak = 255 / (2 * M_PI * sigma * sigma);
    EXPECT_NEAR(blurred->pixel(20, 20).a, peak, 1.5);
    for (int d : {1, 3, 5}) {
        double expected = peak * std::exp(-(d * d) / (2 * sigma * sigma));
        EXPECT_NEAR(blurred->pixel(20 + d, 20).a, expected, 1.5) << d;
        EXPECT_EQ(blurred->pixel(20 + d, 20), blurred->pixel(20 - d, 20)) << "symmetric";
        EXPECT_EQ(blurred->pixel(20, 20 + d), blurred->pixel(20 + d, 20));
    }
    // A flat picture stays flat up to its edges: edges are extended, not faded.
    ImagePtr flat = Image::filled({20, 20}, 1, {0.2, 0.4, 0.6, 1})->blurred(4);
    EXPECT_TRUE(near(flat->pixel(0, 0), flat->pixel(10, 10), 1));
    EXPECT_EQ(flat->pixel(0, 0).a, 255);
    EXPECT_EQ(dot->blurred(0)->pixel(20, 20), dot->pixel(20, 20)) << "radius 0 changes nothing";
}

TEST(Image, CropAndScaleWorkOnTheRightPixels) {
    ImagePtr wide = cornerImage(1000, 500);
    ImagePtr thumb = wide->scaledTo({100, 100});
    EXPECT_EQ(thumb->pixelWidth(), 100);
    EXPECT_EQ(thumb->pixelHeight(), 100);
    EXPECT_EQ(cornerImage(50, 50)->scaledTo({100, 100})->pixelWidth(), 100);
    EXPECT_EQ(wide->scaledTo({0, 10}), nullptr);

    ImagePtr crop = cornerImage(10, 8)->withOrientation(Orientation::Down)->cropped({8, 0, 10, 10});
    ASSERT_NE(crop, nullptr);
    EXPECT_EQ(crop->pixelWidth(), 2) << "cut to the picture";
    EXPECT_EQ(crop->pixel(1, 0), kGreen) << "raw pixels, the orientation not applied";
    EXPECT_EQ(cornerImage(10, 8)->cropped({20, 20, 5, 5}), nullptr);
}

// Remote pictures in image views: what the network may send, the pixels kept, the sharing of a
// picture between views and its end with them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/render/Canvas.h"
#include "platform/render/Image.h"
#include "platform/render/ImageCodecs.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "support/LoopbackServer.h"
#include "support/Waits.h"

using render::Image;
using tallyo::test::LoopbackServer;
using tallyo::test::Reply;

namespace {

// A picture of `width` x `height` pixels, left half red and right half blue.
ui::ImagePtr halves(int width, int height) {
    return Image::drawn({double(width), double(height)}, 1, [&](render::Canvas& c) {
        c.fillRect({0, 0, width / 2.0, double(height)}, {1, 0, 0, 1});
        c.fillRect({width / 2.0, 0, width / 2.0, double(height)}, {0, 0, 1, 1});
    }, true);
}

// Two-colour GIF frames (index 0 red, 1 blue, chosen by `colour(x, y)`) of `width` x `height`.
// The LZW codes stay three bits wide: a clear code comes before every second pixel.
std::string gif(int width, int height, const std::vector<std::function<int(int, int)>>& frames) {
    std::string out = "GIF89a";
    auto number = [&](int value) {
        out += char(value & 0xFF);
        out += char(value >> 8);
    };
    number(width);
    number(height);
    out += std::string("\x80\x00\x00\xFF\x00\x00\x00\x00\xFF", 9);
    for (const auto& colour : frames) {
        out += std::string("\x21\xF9\x04\x00\x0A\x00\x00\x00", 8);
        out += ',';
        number(0);
        number(0);
        number(width);
        number(height);
        out += '\0';
        out += char(2);
        std::string data;
        uint32_t pending = 0;
        int bits = 0;
        auto put = [&](int code) {
            pending |= uint32_t(code) << bits;
            for (bits += 3; bits >= 8; bits -= 8, pending >>= 8) data += char(pending & 0xFF);
        };
        for (int i = 0; i < width * height; ++i) {
            if (i % 2 == 0) put(4);
            put(colour(i % width, i / width));
        }
        put(5);
        if (bits > 0) data += char(pending & 0xFF);
        for (size_t at = 0; at < data.size(); at += 255) {
            const std::string block = data.substr(at, 255);
            out += char(block.size());
            out += block;
        }
        out += '\0';
    }
    return out + ';';
}

// `bytes` with the size its header declares changed to `width` x `height`.
std::string declaring(std::string bytes, uint32_t width, uint32_t height) {
    auto put = [&](size_t at, uint32_t value, int length) {
        for (int i = length - 1; i >= 0; --i, value >>= 8) bytes[at + i] = char(value & 0xFF);
    };
    if (bytes.rfind("\x89PNG", 0) == 0) {
        put(16, width, 4);
        put(20, height, 4);
    } else {
        const size_t frame = bytes.find("\xFF\xC0");
        if (frame == std::string::npos) return {};
        put(frame + 5, height, 2);
        put(frame + 7, width, 2);
    }
    return bytes;
}

// Waits for the view's load to end and returns what it shows then.
ui::ImagePtr shownAfterLoad(ui::ImageView& view, const std::string& url, const ui::ImagePtr& placeholder) {
    bool heard = false;
    view.setImageWithURL(url, placeholder, [&](const ui::ImagePtr&) { heard = true; });
    EXPECT_TRUE(core::RunLoop::main().runUntil([&] { return heard; }, tallyo::test::kPageWait)) << url;
    return view.image();
}

}  // namespace

TEST(ImageView, NetworkPicturesAreRasterOnlyDecodedOnceAndForTheViewSize) {
    // 195 bytes that rsvg would spend seconds and gigabytes on.
    const std::string blurBomb =
        R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="2600" height="2600"><filter id="f"><feGaussianBlur )svg"
        R"svg(stdDeviation="500"/></filter><rect width="2600" height="2600" filter="url(#f)"/></svg>)svg";
    const std::string png = halves(300, 100)->encodePNG();
    const std::string jpeg = halves(300, 100)->encodeJPEG(0.9);
    const auto redBlue = [](int x, int) { return x < 150 ? 0 : 1; };
    const auto allBlue = [](int, int) { return 1; };
    // Where the picture shows: an image view, one given its size only after the call, a
    // button's image and a button's background.
    enum class In { View, ViewSizedLater, ButtonImage, ButtonBackground };
    struct Case {
        const char* name;
        std::string bytes;
        const char* type;
        bool shown;
        uint64_t decodes;  // decodes the load costs in the whole process
        int pixelWidth;    // of the picture shown, in a 30 x 10 point view at scale 2
        In in = In::View;
    };
    const std::vector<Case> cases = {
        {"tiny SVG with a huge blur", blurBomb, "image/svg+xml", false, 0, 0},
        {"SVG behind an XML declaration", "<?xml version=\"1.0\"?>\n" + blurBomb, "image/png", false, 0, 0},
        {"PNG, reduced to the view", png, "image/png", true, 1, 60},
        {"JPEG, reduced to the view", jpeg, "image/jpeg", true, 1, 60},
        {"GIF, reduced to the view", gif(300, 100, {redBlue}), "image/gif", true, 1, 60},
        {"animated GIF: its first frame", gif(300, 100, {redBlue, allBlue}), "image/gif", true, 1, 60},
        {"PNG declaring more pixels than the cap", declaring(png, 20000, 20000), "image/png", false, 1, 0},
        {"JPEG declaring more pixels than the cap", declaring(jpeg, 65000, 65000), "image/jpeg", false, 1, 0},
        {"PNG cut short: the placeholder, no second decode", png.substr(0, png.size() / 2), "image/png", false, 1, 0},
        {"JPEG header only", jpeg.substr(0, 200), "image/jpeg", false, 1, 0},
        {"an HTML error page", "<html><body>502</body></html>", "image/png", false, 0, 0},
        {"garbage", std::string("\x00\x13\xFFgarbage\xD8", 11), "image/jpeg", false, 0, 0},
        {"JPEG in a view sized after the call: reduced to that size", jpeg, "image/jpeg", true, 1, 60, In::ViewSizedLater},
        {"JPEG as a button's image, reduced to the button", jpeg, "image/jpeg", true, 1, 60, In::ButtonImage},
        {"PNG as a button's background, reduced to the button", png, "image/png", true, 1, 60, In::ButtonBackground},
    };
    LoopbackServer server;
    const ui::ImagePtr placeholder = Image::filled({30, 10}, 1, ui::Color::white());
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string path = "/picture-" + std::to_string(i);
        server.on(path, Reply::text(c.bytes, c.type));
        const std::string url = server.url(path.substr(1));
        const uint64_t before = render::codecs::decodesStarted();
        ui::ImagePtr shown;
        if (c.in == In::View) {
            auto view = ui::make<ui::ImageView>(ui::Rect{0, 0, 30, 10});
            shown = shownAfterLoad(*view, url, placeholder);
        } else if (c.in == In::ViewSizedLater) {
            // Without a size it has no pixels to decode for: the load waits for one.
            auto view = ui::make<ui::ImageView>();
            bool heard = false;
            view->setImageWithURL(url, placeholder, [&](const ui::ImagePtr&) { heard = true; });
            EXPECT_EQ(net::ImageLoader::shared().loadsInFlight(), 0u);
            view->setFrame({0, 0, 30, 10});
            EXPECT_TRUE(core::RunLoop::main().runUntil([&] { return heard; }, tallyo::test::kPageWait));
            shown = view->image();
        } else {
            auto button = std::make_shared<ui::Button>(ui::Rect{0, 0, 30, 10});
            const bool background = c.in == In::ButtonBackground;
            if (background)
                button->setBackgroundImageWithURL(url, placeholder);
            else
                button->setImageWithURL(url, placeholder);
            auto current = [&] { return background ? button->currentBackgroundImage() : button->currentImage(); };
            EXPECT_TRUE(core::RunLoop::main().runUntil([&] { return current() != placeholder; }, tallyo::test::kPageWait));
            shown = current();
        }
        EXPECT_EQ(render::codecs::decodesStarted() - before, c.decodes);
        EXPECT_EQ(server.requestsTo(path).size(), 1u);
        if (!c.shown) {
            EXPECT_EQ(shown, placeholder);
            continue;
        }
        ASSERT_NE(shown, placeholder);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->pixelWidth(), c.pixelWidth);
        // Fewer pixels, the same picture: its own size in points and its colours.
        EXPECT_EQ(shown->size().width, 300);
        EXPECT_EQ(shown->size().height, 100);
        const render::Pixel left = shown->pixel(5, 5), right = shown->pixel(shown->pixelWidth() - 5, 5);
        EXPECT_GT(left.r, 200);
        EXPECT_LT(left.b, 60);
        EXPECT_GT(right.b, 200);
        EXPECT_LT(right.r, 60);
    }
}

TEST(ImageView, ViewsOfOneAddressShareAPictureThatGoesWithThem) {
    LoopbackServer server;
    // 8.4 MB once decoded: more than the recently shown pictures are kept for.
    server.on("/large.png", Reply::text(halves(2100, 1000)->encodePNG(), "image/png"));
    const std::string url = server.url("large.png");
    std::weak_ptr<const Image> kept;
    {
        // Drawn at its own size (the content mode does not scale it): every pixel is kept.
        std::vector<ui::ImageViewPtr> views;
        for (int i = 0; i < 3; ++i) {
            views.push_back(ui::make<ui::ImageView>(ui::Rect{0, 0, 100, 50}));
            views.back()->setContentMode(ui::ContentMode::Center);
        }
        const uint64_t before = render::codecs::decodesStarted();
        int heard = 0;
        for (auto& view : views) view->setImageWithURL(url, nullptr, [&](const ui::ImagePtr&) { ++heard; });
        ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return heard == 3; }, tallyo::test::kPageWait));
        auto later = ui::make<ui::ImageView>(ui::Rect{0, 0, 100, 50});
        later->setContentMode(ui::ContentMode::Center);
        ASSERT_NE(shownAfterLoad(*later, url, nullptr), nullptr);
        EXPECT_EQ(render::codecs::decodesStarted() - before, 1u);
        EXPECT_EQ(server.requestsTo("/large.png").size(), 1u);
        for (auto& view : views) {
            ASSERT_NE(view->image(), nullptr);
            EXPECT_EQ(view->image(), later->image());
        }
        EXPECT_EQ(later->image()->pixelWidth(), 2100);
        kept = later->image();
    }
    EXPECT_TRUE(kept.expired()) << "the picture stays only while a view shows it";
}

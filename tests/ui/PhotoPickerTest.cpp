// Picking pictures from the library folder (the app home's Pictures, or the desktop's where the
// app follows the desktop), several at once, and browsing them.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <future>
#include <random>
#include <set>
#include <thread>

#include "platform/core/AppHome.h"
#include "platform/core/RunLoop.h"
#include "platform/net/ImageLoader.h"
#include "platform/render/Canvas.h"
#include "platform/render/Image.h"
#include "platform/render/ImageCodecs.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PhotoPicker.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Screen.h"
#include "platform/ui/test/Driver.h"
#include "support/EncodedJpeg.h"
#include "support/InParts.h"
#include "support/TestHygiene.h"

using namespace ui;
namespace fs = std::filesystem;

namespace {

void writePicture(const fs::path& path, Size size) {
    fs::create_directories(path.parent_path());
    auto png = render::Image::filled(size, 1, Color::rgb(0x0088fb))->encodePNG();
    std::ofstream(path, std::ios::binary) << png;
}

// A JPEG of `size` pixels in `colour`, with a sun and a horizon, so that a thumbnail shows it.
void writePhoto(const fs::path& path, Size size, Color colour) {
    fs::create_directories(path.parent_path());
    auto photo = render::Image::drawn(size, 1, [&](render::Canvas& canvas) {
        canvas.fill(colour);
        canvas.fillRect({0, size.height * 0.6, size.width, size.height * 0.4}, Color::rgb(0x2f5d34));
        canvas.fillEllipse({size.width * 0.6, size.height * 0.15, size.height * 0.25, size.height * 0.25}, Color::rgb(0xffd84a));
    }, true);
    std::ofstream(path, std::ios::binary) << photo->encodeJPEG(0.85);
}

// A file that starts as a photo does and is junk after: a JPEG's header up to its first scan,
// a megabyte of noise, then nothing written (a sparse file) up to `size` bytes.
void writeJunkPhoto(const fs::path& path, uint64_t size) {
    fs::create_directories(path.parent_path());
    const std::string jpeg = render::Image::filled({16, 16}, 1, Color::white())->encodeJPEG(0.8);
    std::string bytes = jpeg.substr(0, jpeg.find("\xFF\xDA"));
    std::mt19937 random(57);
    while (bytes.size() < (size_t(1) << 20)) bytes.push_back(char(random()));
    std::ofstream(path, std::ios::binary) << bytes;
    fs::resize_file(path, size);
}

// The grid's cells in view that show a picture (named by its file), not the empty places after
// the last one.
std::vector<std::shared_ptr<CollectionViewCell>> cellsInView() {
    auto grid = std::static_pointer_cast<CollectionView>(test::findByClass("UICollectionView"));
    std::vector<std::shared_ptr<CollectionViewCell>> cells;
    if (grid)
        for (auto& cell : grid->visibleCells())
            if (!cell->accessibilityIdentifier().empty()) cells.push_back(cell);
    return cells;
}

ImagePtr thumbnailOf(const std::shared_ptr<CollectionViewCell>& cell) {
    auto views = test::findAllByClass("UIImageView", cell);
    return views.empty() ? nullptr : std::static_pointer_cast<ImageView>(views[0])->image();
}

bool everyCellShowsItsThumbnail() {
    auto cells = cellsInView();
    return !cells.empty() && std::all_of(cells.begin(), cells.end(), [](const auto& c) { return thumbnailOf(c) != nullptr; });
}

struct Recorder : ImagePickerControllerDelegate, AssetsPickerControllerDelegate {
    std::vector<PickedMedia> picked;
    std::vector<std::vector<ImagePtr>> batches;
    int cancels = 0;
    void imagePickerDidFinishPicking(ImagePickerController& p, const PickedMedia& m) override {
        picked.push_back(m);
        p.dismissViewController(true);
    }
    void imagePickerDidCancel(ImagePickerController& p) override {
        ++cancels;
        p.dismissViewController(true);
    }
    void assetsPickerDidFinishPicking(AssetsPickerController&, const std::vector<ImagePtr>& images) override {
        batches.push_back(images);
    }
    void assetsPickerDidCancel(AssetsPickerController&) override { ++cancels; }
    size_t handedOver() const { return picked.size() + batches.size(); }
};

// Both of the image loader's decode places taken until the test lets them go, so that what is
// decoded next waits in line.
class HeldDecodes {
public:
    HeldDecodes() {
        for (int i = 0; i < net::ImageLoader::kMaxConcurrentDecodes; ++i)
            holders_.push_back(net::ImageLoader::shared().decode([this]() -> net::Decoded {
                ++holding_;
                opened_.wait();
                --holding_;
                return nullptr;
            }, [](const net::Decoded&) {}));
        core::RunLoop::main().runUntil([this] { return holding_ == net::ImageLoader::kMaxConcurrentDecodes; });
    }
    // Lets them end; what waited behind them runs.
    void letGo() {
        if (!let_.exchange(true)) open_.set_value();
    }
    ~HeldDecodes() {
        letGo();
        core::RunLoop::main().runUntil([this] { return holding_ == 0 && net::ImageLoader::shared().decodesWaiting() == 0; });
    }

private:
    std::promise<void> open_;
    std::shared_future<void> opened_ = open_.get_future().share();
    std::atomic<bool> let_{false};
    std::atomic<int> holding_{0};
    std::vector<net::CancelToken> holders_;
};

class Pictures : public ::testing::Test {
protected:
    void SetUp() override {
        core::RunLoop::main().useVirtualClock();
        host = std::make_shared<ViewController>();
        test::showInWindow(host);
        recorder = std::make_shared<Recorder>();
    }
    ViewControllerPtr host;
    std::shared_ptr<Recorder> recorder;
};

}  // namespace

TEST_F(Pictures, SourcesReadTheFolderAndTheCameraNeedsPictures) {
    EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::PhotoLibrary));
    EXPECT_FALSE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera));
    writePicture(photoLibraryFolder() / "b.png", {40, 30});
    writePicture(photoLibraryFolder() / "a.jpg.png", {10, 10});
    std::ofstream(photoLibraryFolder() / "notes.txt") << "not a picture";
    writePicture(cameraFolder() / "shot.png", {20, 20});
    EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera));
    auto library = picturesForSource(ImagePickerSourceType::PhotoLibrary);
    ASSERT_EQ(library.size(), 3u);
    EXPECT_EQ(library[0].filename(), "a.jpg.png");
    EXPECT_EQ(library[2].filename(), "shot.png");
    EXPECT_EQ(picturesForSource(ImagePickerSourceType::Camera).size(), 1u);
}

TEST_F(Pictures, PickingWithEditingGivesTheCentredSquare) {
    writePicture(photoLibraryFolder() / "wide.png", {40, 30});
    auto picker = std::make_shared<ImagePickerController>();
    picker->allowsEditing = true;
    picker->delegate = recorder;
    host->presentViewController(picker, true);
    test::settle();
    ASSERT_TRUE(test::tap(test::findAll([](const View& v) { return v.accessibilityIdentifier() == "wide.png"; }).at(0)));
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return recorder->picked.size() == 1; }));
    test::settle();
    EXPECT_EQ(recorder->picked[0].originalImage->size(), (Size{40, 30}));
    EXPECT_EQ(recorder->picked[0].editedImage->size(), (Size{30, 30}));
    EXPECT_EQ(host->presentedViewController(), nullptr);

    auto again = std::make_shared<ImagePickerController>();
    again->delegate = recorder;
    host->presentViewController(again, false);
    ASSERT_TRUE(test::tapText("取消"));
    EXPECT_EQ(recorder->cancels, 1);
}

TEST_F(Pictures, SeveralPicturesUpToTheMaximumInChoiceOrder) {
    for (auto name : {"1.png", "2.png", "3.png"}) writePicture(photoLibraryFolder() / name, {8, 8});
    auto picker = std::make_shared<AssetsPickerController>();
    picker->maximumNumberOfSelection = 2;
    picker->delegate = recorder;
    host->presentViewController(picker, false);
    EXPECT_TRUE(picker->toggle(2));
    EXPECT_TRUE(picker->toggle(0));
    EXPECT_FALSE(picker->toggle(1));  // a third is refused with the picker's message
    ASSERT_NE(test::topAlert(), nullptr);
    EXPECT_EQ(test::topAlert()->message(), "最多只能选择2张图片");
    EXPECT_TRUE(test::answerAlert("确定"));
    EXPECT_TRUE(picker->toggle(2));  // unchoosing makes room
    EXPECT_TRUE(picker->toggle(1));
    EXPECT_EQ(picker->selection(), (std::vector<size_t>{0, 1}));
    ASSERT_TRUE(test::tapText("完成"));
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return recorder->batches.size() == 1; }));
    EXPECT_EQ(recorder->batches[0].size(), 2u);

    auto none = std::make_shared<AssetsPickerController>();
    none->maximumNumberOfSelection = 0;
    host->presentViewController(none, false);
    EXPECT_FALSE(none->toggle(0));
}

TEST_F(Pictures, BrowserMovesBetweenPhotosWithinBounds) {
    std::vector<BrowserPhoto> photos(3);
    for (auto& p : photos) p.image = render::Image::filled({10, 10}, 1, Color::white());
    auto browser = std::make_shared<PhotoBrowser>(photos, 7);
    host->presentViewController(browser, false);
    EXPECT_EQ(browser->currentIndex(), 2u);
    EXPECT_NE(test::findByText("3 / 3"), nullptr);
    test::swipe(browser->view(), SwipeLeft);  // nothing after the last
    EXPECT_EQ(browser->currentIndex(), 2u);
    test::swipe(browser->view(), SwipeRight);
    EXPECT_EQ(browser->currentIndex(), 1u);
    EXPECT_NE(test::findByText("2 / 3"), nullptr);
    test::tap(browser->view());  // presented: a tap closes it
    test::settle();
    EXPECT_EQ(host->presentedViewController(), nullptr);
}

TEST_F(Pictures, ThumbnailsArriveFromTheWorkerAtTheCellsSizeAndTheChoiceAtItsUsedSize) {
    const Color colours[] = {Color::rgb(0x87ceeb), Color::rgb(0xf4a460), Color::rgb(0xdda0dd)};
    for (int i = 0; i < 3; ++i) writePhoto(photoLibraryFolder() / ("photo" + std::to_string(i) + ".jpg"), {2000, 1500}, colours[i]);
    auto picker = std::make_shared<ImagePickerController>();
    picker->delegate = recorder;
    host->presentViewController(picker, false);
    picker->view()->layoutIfNeeded();
    // Open, with a cell per picture and nothing decoded on the main thread: thumbnails land later.
    auto cells = cellsInView();
    ASSERT_EQ(cells.size(), 3u);
    for (const auto& cell : cells) EXPECT_EQ(thumbnailOf(cell), nullptr);
    ASSERT_TRUE(core::RunLoop::main().runUntil(everyCellShowsItsThumbnail));
    for (const auto& cell : cellsInView()) {
        auto thumbnail = thumbnailOf(cell);
        const double pixels = cell->bounds().width * Screen::scale();
        EXPECT_EQ(thumbnail->size(), (Size{2000, 1500}));  // its own size, fewer pixels
        EXPECT_GE(thumbnail->pixelHeight(), pixels);
        EXPECT_LT(thumbnail->pixelHeight(), pixels + 1);
    }
    test::screenshotIfFailed(HasFailure(), "picker_thumbnails");

    ASSERT_TRUE(test::tap(test::findAll([](const View& v) { return v.accessibilityIdentifier() == "photo1.jpg"; }).at(0)));
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return recorder->picked.size() == 1; }));
    auto chosen = recorder->picked[0].originalImage;
    EXPECT_EQ(recorder->picked[0].path, (photoLibraryFolder() / "photo1.jpg").string());
    EXPECT_EQ(chosen->size(), (Size{2000, 1500}));
    EXPECT_EQ(chosen->pixelHeight(), kPickedPicturePixels);  // enough for its use, no more
    EXPECT_EQ(chosen->pixelWidth(), 854);
    const render::Pixel sky = chosen->pixel(10, 10);  // the second picture's
    EXPECT_NEAR(sky.r, 0xf4, 8);
    EXPECT_NEAR(sky.g, 0xa4, 8);
    EXPECT_NEAR(sky.b, 0x60, 8);
}

// Progressive photos of every size a picked photo may have (libjpeg's own progression, colour at
// every pixel or at a quarter) show their thumbnails and are chosen at the size they are used at,
// the largest while every core is busy; a photo past it, or one whose decode passed its time
// budget, shows as unreadable, and a tap on it says it is too large.
// Decodes of tens of megapixels: a photo a test.
class PictureSizes : public tallyo::test::InParts<Pictures, 6> {};

TEST_P(PictureSizes, ProgressivePhotosOfEverySizeAPickedPhotoMayHaveShowAndAreChosen) {
    struct Case {
        const char* name;
        int width, height;
        bool fullChroma;
        bool tooLarge = false;  // declared in the header of a smaller photo
        bool busy = false;      // read while other threads keep every core busy
        double seconds = -1;    // a flat time budget for its decodes; -1: the one of its pixels
    };
    const Case cases[] = {
        {"24 MP, 4:4:4", 6000, 4000, true},
        {"38 MP, 4:2:0", 7552, 5032, false},
        {"48 MP, 4:2:0", 8000, 6000, false},
        {"64 MP, 4:2:0, while every core is busy", 8000, 8000, false, false, true},
        {"64.1 MP, past what a picked photo may have", 9248, 6936, false, true},
        // A decode stopped at its time budget: the picture is too large for this machine.
        {"3 MP, its decode past its time", 2000, 1500, false, true, false, 0},
    };
    // A decode of tens of megapixels takes seconds, more on a loaded machine: the bound only
    // ends a failure.
    constexpr double kLargePhotoWait = 120;
    const fs::path file = photoLibraryFolder() / "photo.jpg";
    fs::create_directories(file.parent_path());
    for (size_t row = 0; row < std::size(cases); ++row) {
        if (!inPart(row)) continue;
        const Case& c = cases[row];
        SCOPED_TRACE(c.name);
        const double budget = render::codecs::setJpegDecodeSeconds(c.seconds);
        std::shared_ptr<void> restore(nullptr, [budget](void*) { render::codecs::setJpegDecodeSeconds(budget); });
        std::atomic<bool> stop{false};
        std::vector<std::thread> spinners;
        std::shared_ptr<void> stopSpinning(nullptr, [&](void*) {
            stop = true;
            for (auto& spinner : spinners) spinner.join();
        });
        const bool declared = c.tooLarge && c.seconds < 0;  // too large by its header
        {
            const int width = declared ? 640 : c.width, height = declared ? 480 : c.height;
            std::string bytes = tallyo::test::encodedJpeg(
                width, height, {.progressive = true, .quality = 85, .fullChroma = c.fullChroma}, [&](int y, unsigned char* rgb) {
                    for (int x = 0; x < width; ++x) {
                        rgb[x * 3] = static_cast<unsigned char>(int64_t(x) * 255 / width);
                        rgb[x * 3 + 1] = static_cast<unsigned char>(int64_t(y) * 255 / height);
                        rgb[x * 3 + 2] = 96;
                    }
                });
            ASSERT_FALSE(bytes.empty());
            if (declared) {
                const size_t frame = bytes.find("\xFF\xC2");
                bytes[frame + 5] = char(c.height >> 8), bytes[frame + 6] = char(c.height & 0xFF);
                bytes[frame + 7] = char(c.width >> 8), bytes[frame + 8] = char(c.width & 0xFF);
            }
            std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        }
        if (c.busy)
            for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i)
                spinners.emplace_back([&stop] {
                    for (volatile uint64_t turns = 0; !stop.load(std::memory_order_relaxed);) turns = turns + 1;
                });
        auto delegate = std::make_shared<Recorder>();
        auto picker = std::make_shared<ImagePickerController>();
        picker->delegate = delegate;
        host->presentViewController(picker, false);
        picker->view()->layoutIfNeeded();
        ASSERT_TRUE(core::RunLoop::main().runUntil(everyCellShowsItsThumbnail, kLargePhotoWait));
        const auto cells = cellsInView();
        ASSERT_EQ(cells.size(), 1u);
        EXPECT_EQ(thumbnailOf(cells[0]) == unreadablePicturePlaceholder(), c.tooLarge);
        ASSERT_TRUE(test::tap(cells[0]));
        if (c.tooLarge) {
            ASSERT_NE(test::topAlert(), nullptr);
            EXPECT_EQ(test::topAlert()->message(), kTooLargePictureNotice);
            EXPECT_TRUE(test::answerAlert("确定"));
            host->dismissViewController(false);
            test::settle();
            continue;
        }
        ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return delegate->picked.size() == 1 || test::topAlert(); },
                                                   kLargePhotoWait));
        ASSERT_EQ(test::topAlert(), nullptr) << test::topAlert()->message();
        test::settle();
        const ImagePtr chosen = delegate->picked[0].originalImage;
        EXPECT_EQ(chosen->size(), (Size{double(c.width), double(c.height)}));
        EXPECT_EQ(chosen->pixelHeight(), kPickedPicturePixels);
        const render::Pixel middle = chosen->pixel(chosen->pixelWidth() / 2, chosen->pixelHeight() / 2);
        EXPECT_NEAR(middle.r, 128, 16);
        EXPECT_NEAR(middle.g, 128, 16);
        EXPECT_NEAR(middle.b, 96, 16);
        EXPECT_EQ(host->presentedViewController(), nullptr);
    }
    fs::remove(file);
}

INSTANTIATE_TEST_SUITE_P(Parts, PictureSizes, ::testing::Range(0, PictureSizes::kParts), tallyo::test::partName);

// Chosen pictures are read on the image loader's workers, in line behind the decodes under way:
// the picker hands them on, in the order chosen, once they are in; meanwhile a HUD covers its
// grid and it takes no second choice; cancelled or closed first, it hands nothing on, and with
// its delegate gone it closes by itself. Files that cannot be read show a placeholder in the
// grid, read no further than their decoder gets, and a tap on one chooses nothing: the alert
// says so at once. A picture that could be shown but not read once chosen (spoilt meanwhile, or
// grown past a picked photo's size) reaches no one, and a notice counts them and says which were
// too large: the one-picture picker stays open, the multi-photo
// picker hands on the others, or stays open with them unchosen when no other was chosen.
TEST_F(Pictures, ChosenPicturesArriveFromTheWorkerOnceAndNeverAfterThePickerOrItsDelegateWent) {
    // A 250 MB file with a photo's head, and a photo cut inside its header.
    const uint64_t junkSize = uint64_t(250) << 20;
    writeJunkPhoto(photoLibraryFolder() / "junk.jpg", junkSize);
    const std::string photo = render::Image::filled({16, 16}, 1, Color::white())->encodeJPEG(0.8);
    std::ofstream(photoLibraryFolder() / "cut.jpg", std::ios::binary) << photo.substr(0, 40);
    // Links the person keeps in the folder: to a photo elsewhere, which is theirs to choose; to
    // itself and to a folder, which lead to no picture and show as unreadable.
    const fs::path elsewhere = core::AppHome::root() / "elsewhere";
    writePicture(elsewhere / "40.png", {40, 40});
    fs::create_symlink(elsewhere / "40.png", photoLibraryFolder() / "linked.png");
    fs::create_symlink(photoLibraryFolder() / "loop.jpg", photoLibraryFolder() / "loop.jpg");
    fs::create_symlink(elsewhere, photoLibraryFolder() / "folder.jpg");
    const std::set<std::string> unreadable = {"junk.jpg", "cut.jpg", "loop.jpg", "folder.jpg"};
    enum class Then { Arrive, Cancel, ClosePicker, DelegateGoes };
    struct Case {
        const char* name;
        bool several;  // the multi-photo picker's "完成", else a tap in the one-picture picker
        Then then;
        std::vector<std::string> chosen = {"30.png", "10.png"};  // the one-picture picker takes the first
        std::vector<Size> arrive = {{30, 30}, {10, 10}};             // the sizes handed on
        const char* notice = nullptr;                                // the alert shown, if any
        std::vector<std::string> refused = {};  // shown unreadable, tapped first: refused at once
        std::vector<std::string> spoilt = {};   // shown, then spoilt before they are chosen
        std::vector<std::string> oversized = {};  // shown, then grown past a picked photo's size
    } cases[] = {
        {"one picture arrives", false, Then::Arrive, {"30.png"}, {{30, 30}}},
        {"several arrive in the order chosen", true, Then::Arrive},
        {"one picture, cancelled on its way", false, Then::Cancel},
        {"several, cancelled on their way", true, Then::Cancel},
        {"one picture, its picker closed", false, Then::ClosePicker},
        {"several, their picker closed", true, Then::ClosePicker},
        {"one picture, its screen gone", false, Then::DelegateGoes},
        {"several, their screen gone", true, Then::DelegateGoes},
        {"one picture shown as unreadable is not chosen", false, Then::Arrive, {"30.png"}, {{30, 30}}, nullptr,
         {"junk.jpg", "cut.jpg"}},
        {"nor are several", true, Then::Arrive, {"30.png", "10.png"}, {{30, 30}, {10, 10}}, nullptr,
         {"junk.jpg", "cut.jpg"}},
        {"one picture through a link arrives", false, Then::Arrive, {"linked.png"}, {{40, 40}}},
        {"several, one through a link, arrive", true, Then::Arrive, {"linked.png", "10.png"}, {{40, 40}, {10, 10}}},
        {"a link that loops and one to a folder are shown as unreadable and not chosen", true, Then::Arrive,
         {"30.png"}, {{30, 30}}, nullptr, {"loop.jpg", "folder.jpg"}},
        {"one picture that cannot be read once chosen", false, Then::Arrive, {"20.png"}, {}, "该图片无法读取", {},
         {"20.png"}},
        {"several, two of them unreadable once chosen", true, Then::Arrive, {"30.png", "20.png", "10.png"},
         {{30, 30}}, "有2张图片无法读取", {}, {"20.png", "10.png"}},
        {"several, none of them readable once chosen", true, Then::Arrive, {"20.png", "10.png"}, {}, "有2张图片无法读取",
         {}, {"20.png", "10.png"}},
        {"one picture refused for its size once chosen", false, Then::Arrive, {"20.png"}, {}, "该图片过大，无法读取", {}, {},
         {"20.png"}},
        {"several, two of them refused for their size once chosen", true, Then::Arrive, {"30.png", "20.png", "10.png"},
         {{30, 30}}, "有2张图片过大，无法读取", {}, {}, {"20.png", "10.png"}},
        {"several, one spoilt and one refused for its size once chosen", true, Then::Arrive,
         {"30.png", "20.png", "10.png"}, {{30, 30}}, "有2张图片无法读取，其中1张过大", {}, {"20.png"}, {"10.png"}},
    };
    auto cell = [](const std::string& name) {
        return test::findAll([&](const View& v) { return v.accessibilityIdentifier() == name; }).at(0);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The readable pictures, written again after a case spoilt some.
        for (int side : {10, 20, 30}) writePicture(photoLibraryFolder() / (std::to_string(side) + ".png"), {double(side), double(side)});
        auto delegate = std::make_shared<Recorder>();
        std::weak_ptr<Recorder> delegateAlive = delegate;
        std::shared_ptr<NavigationController> picker;
        if (c.several) {
            auto several = std::make_shared<AssetsPickerController>();
            several->delegate = delegate;
            picker = several;
        } else {
            auto one = std::make_shared<ImagePickerController>();
            one->delegate = delegate;
            picker = one;
        }
        const uint64_t readBefore = render::codecs::fileBytesRead();
        host->presentViewController(picker, false);
        picker->view()->layoutIfNeeded();
        const ViewPtr grid = picker->viewControllers().front()->view();
        ASSERT_TRUE(core::RunLoop::main().runUntil(everyCellShowsItsThumbnail));
        // What cannot be drawn shows so, and is read only as far as its decoder got.
        for (const auto& shown : cellsInView()) {
            SCOPED_TRACE(shown->accessibilityIdentifier());
            EXPECT_EQ(thumbnailOf(shown) == unreadablePicturePlaceholder(), unreadable.count(shown->accessibilityIdentifier()) > 0);
        }
        EXPECT_LT(render::codecs::fileBytesRead() - readBefore, junkSize / 100) << "the junk was read whole";
        for (const auto& name : c.refused) {
            SCOPED_TRACE(name);
            const size_t started = render::codecs::decodesStarted();
            ASSERT_TRUE(test::tap(cell(name)));
            ASSERT_NE(test::topAlert(), nullptr);
            EXPECT_EQ(test::topAlert()->message(), "该图片无法读取");
            EXPECT_TRUE(test::answerAlert("确定"));
            EXPECT_TRUE(ProgressHUD::allForView(grid).empty()) << "nothing on its way";
            EXPECT_EQ(render::codecs::decodesStarted(), started);
            if (auto several = std::dynamic_pointer_cast<AssetsPickerController>(picker)) {
                EXPECT_TRUE(several->selection().empty());
            }
        }
        for (const auto& name : c.spoilt) std::ofstream(photoLibraryFolder() / name, std::ios::binary) << photo.substr(0, 40);
        for (const auto& name : c.oversized) {
            // A PNG whose header declares 9,000 x 8,000 pixels.
            std::string png = render::Image::filled({10, 10}, 1, Color::white())->encodePNG();
            const char size[] = {0, 0, 0x23, 0x28, 0, 0, 0x1F, 0x40};
            png.replace(16, 8, size, 8);
            std::ofstream(photoLibraryFolder() / name, std::ios::binary | std::ios::trunc) << png;
        }

        auto held = std::make_unique<HeldDecodes>();
        const uint64_t before = render::codecs::decodesStarted();
        if (c.several) {
            for (const auto& name : c.chosen) ASSERT_TRUE(test::tap(cell(name)));
            ASSERT_TRUE(test::tapText("完成"));
        } else {
            ASSERT_TRUE(test::tap(cell(c.chosen.front())));
        }
        // Nothing read on the main thread, nothing handed on yet; the grid waits under a HUD.
        EXPECT_EQ(render::codecs::decodesStarted(), before);
        EXPECT_EQ(delegate->handedOver(), 0u);
        EXPECT_EQ(ProgressHUD::allForView(grid).size(), 1u);
        EXPECT_FALSE(test::tap(cell("20.png"))) << "the HUD takes the taps";
        if (auto several = std::dynamic_pointer_cast<AssetsPickerController>(picker)) {
            EXPECT_FALSE(several->toggle(1));
            several->done();
        } else {
            EXPECT_FALSE(std::static_pointer_cast<ImagePickerController>(picker)->pick(1));
        }

        const size_t waiting = net::ImageLoader::shared().decodesWaiting();
        std::weak_ptr<NavigationController> pickerAlive = picker;
        switch (c.then) {
        case Then::Arrive:
            held->letGo();
            ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return delegate->handedOver() > 0 || test::topAlert(); }));
            break;
        case Then::Cancel:
            ASSERT_TRUE(test::tapText("取消"));
            EXPECT_EQ(delegate->cancels, 1);
            break;
        case Then::ClosePicker:
            host->dismissViewController(false);
            test::settle();
            picker.reset();
            EXPECT_TRUE(pickerAlive.expired());
            break;
        case Then::DelegateGoes:
            delegate.reset();
            EXPECT_TRUE(delegateAlive.expired());
            held->letGo();
            ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return ProgressHUD::allForView(grid).empty(); }));
            break;
        }
        held.reset();  // every decode in line has run or been dropped
        test::settle();
        EXPECT_TRUE(ProgressHUD::allForView(grid).empty());
        const uint64_t read = render::codecs::decodesStarted() - before;
        if (c.then == Then::Arrive || c.then == Then::DelegateGoes) {
            EXPECT_EQ(read, waiting);
        } else {
            EXPECT_EQ(read, 0u) << "dropped before their turn, never read";
        }
        // A notice says how many could not be read; with nothing handed on, the picker stays
        // open for another choice, without the ones that failed.
        if (c.notice) {
            ASSERT_NE(test::topAlert(), nullptr);
            EXPECT_EQ(test::topAlert()->title(), "提示");
            EXPECT_EQ(test::topAlert()->message(), c.notice);
            EXPECT_TRUE(test::answerAlert("确定"));
        }
        EXPECT_EQ(test::topAlert(), nullptr);
        if (c.arrive.empty() && c.then == Then::Arrive) {
            EXPECT_EQ(host->presentedViewController(), picker) << "the picker stays";
            if (auto several = std::dynamic_pointer_cast<AssetsPickerController>(picker)) {
                EXPECT_TRUE(several->selection().empty());
            }
            host->dismissViewController(false);
            test::settle();
        }
        EXPECT_EQ(host->presentedViewController(), nullptr) << "the picker closed";
        if (!delegate) continue;
        if (c.then != Then::Arrive || c.arrive.empty()) {
            EXPECT_EQ(delegate->handedOver(), 0u);
            continue;
        }
        ASSERT_EQ(delegate->handedOver(), 1u);
        if (c.several) {
            ASSERT_EQ(delegate->batches[0].size(), c.arrive.size());
            for (size_t i = 0; i < c.arrive.size(); ++i) EXPECT_EQ(delegate->batches[0][i]->size(), c.arrive[i]);
        } else {
            EXPECT_EQ(delegate->picked[0].originalImage->size(), c.arrive.front());
        }
    }
}

TEST_F(Pictures, OnlyPicturesInViewAreDecodedAndTheGridLetsTheOthersGo) {
    const size_t count = 80;
    auto small = render::Image::filled({120, 90}, 1, Color::rgb(0x0088fb))->encodePNG();
    fs::create_directories(photoLibraryFolder());
    for (size_t i = 0; i < count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%03zu.png", i);
        std::ofstream(photoLibraryFolder() / name, std::ios::binary) << small;
    }
    const uint64_t before = render::codecs::decodesStarted();
    std::set<std::weak_ptr<const render::Image>, std::owner_less<>> seen;
    auto collect = [&] {
        for (const auto& cell : cellsInView()) seen.insert(thumbnailOf(cell));
    };
    {
        auto picker = std::make_shared<AssetsPickerController>();
        picker->delegate = recorder;
        host->presentViewController(picker, false);
        picker->view()->layoutIfNeeded();
        const size_t inView = cellsInView().size();
        ASSERT_GT(inView, 8u);
        ASSERT_LT(inView, count / 2);
        ASSERT_TRUE(core::RunLoop::main().runUntil(everyCellShowsItsThumbnail));
        EXPECT_EQ(render::codecs::decodesStarted() - before, inView);
        collect();

        // Chosen pictures carry their place, also in cells made later.
        EXPECT_TRUE(picker->toggle(1));
        EXPECT_TRUE(picker->toggle(count - 1));
        EXPECT_NE(test::findByText("1"), nullptr);

        // Down the grid a screen at a time, as a wheel would: each screen's pictures are decoded as
        // they come into view.
        auto grid = std::static_pointer_cast<CollectionView>(test::findByClass("UICollectionView"));
        while (grid->contentOffset().y + grid->bounds().height < grid->contentSize().height) {
            grid->setContentOffset({0, std::min(grid->contentOffset().y + grid->bounds().height,
                                                grid->contentSize().height - grid->bounds().height)});
            ASSERT_TRUE(core::RunLoop::main().runUntil(everyCellShowsItsThumbnail));
            collect();
        }
        EXPECT_NE(test::findByText("2"), nullptr);
        EXPECT_EQ(test::findByText("1"), nullptr);  // scrolled out of view
        EXPECT_LE(render::codecs::decodesStarted() - before, count);
        const size_t alive = std::count_if(seen.begin(), seen.end(), [](const auto& w) { return !w.expired(); });
        EXPECT_LE(alive, cellsInView().size() + kKeptThumbnails);
        picker->dismissViewController(false);
        test::settle();
    }
    // Closed, the picker takes every thumbnail with it.
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](const auto& w) { return w.expired(); }));
}

TEST_F(Pictures, TheLibraryIsTheDesktopsPicturesFolderOnlyWhereTheAppFollowsTheDesktop) {
    tallyo::test::inOwnProcess([] {
        const fs::path person = core::AppHome::root() / "person";
        const fs::path config = person / ".config";
        fs::create_directories(config);
        fs::create_directories(person / "Fotos");
        fs::create_directories(person / "elsewhere");
        setenv("HOME", person.c_str(), 1);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        const fs::path home = core::AppHome::root() / "Pictures";
        const std::string absolute = "XDG_PICTURES_DIR=\"" + (person / "elsewhere").string() + "\"\n";
        struct Case {
            const char* userDirs;  // nullptr: no such file
            bool follows;
            fs::path library;
        } cases[] = {
            {"XDG_PICTURES_DIR=\"$HOME/Fotos\"\n", false, home},  // tests and screenshots: the home's
            {nullptr, true, home},
            {"XDG_PICTURES_DIR=\"$HOME/Fotos\"\n", true, person / "Fotos"},
            {"# written by xdg-user-dirs\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n  XDG_PICTURES_DIR = \"$HOME/Fotos/\"\n", true,
             person / "Fotos"},
            {absolute.c_str(), true, person / "elsewhere"},
            {"XDG_PICTURES_DIR=\"$HOME/Missing\"\n", true, home},  // a folder that is not there
            {"XDG_PICTURES_DIR=\"$HOME/\"\n", true, home},         // the home folder: turned off
            {"XDG_PICTURES_DIR=\"Fotos\"\n", true, home},          // neither $HOME nor absolute
            {"XDG_PICTURES_DIR=\"$HOME/Fotos\n", true, home},       // unclosed
            {"XDG_PICTURES_DIRS=\"$HOME/Fotos\"\n", true, home},   // another key
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.userDirs ? c.userDirs : "(none)");
            fs::remove(config / "user-dirs.dirs");
            if (c.userDirs) std::ofstream(config / "user-dirs.dirs") << c.userDirs;
            setLibraryFollowsDesktop(c.follows);
            EXPECT_EQ(photoLibraryFolder(), c.library);
            EXPECT_EQ(cameraFolder(), c.library / "Camera");
        }
    });
}

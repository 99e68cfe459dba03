// Picking pictures from the app home's Pictures folder, several at once, and browsing them.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/AppHome.h"
#include "platform/core/RunLoop.h"
#include "platform/render/Image.h"
#include "platform/ui/PhotoPicker.h"
#include "platform/ui/test/Driver.h"

using namespace ui;
namespace fs = std::filesystem;

namespace {

void writePicture(const fs::path& path, Size size) {
    fs::create_directories(path.parent_path());
    auto png = render::Image::filled(size, 1, Color::rgb(0x0088fb))->encodePNG();
    std::ofstream(path, std::ios::binary) << png;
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
    test::settle();
    ASSERT_EQ(recorder->picked.size(), 1u);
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
    ASSERT_EQ(recorder->batches.size(), 1u);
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

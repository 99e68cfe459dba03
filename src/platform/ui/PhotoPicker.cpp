#include "platform/ui/PhotoPicker.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/core/AppHome.h"
#include "platform/render/Image.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

namespace fs = std::filesystem;

namespace ui {

namespace {

bool isPicture(const fs::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".png" || ext == ".jpg" || ext == ".jpeg";
}

std::vector<fs::path> picturesIn(const fs::path& folder) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        // Only plain files: a link could point anywhere outside the app home.
        if (it->is_regular_file(ec) && !it->is_symlink(ec) && isPicture(it->path())) out.push_back(it->path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The grid screen of the pickers: one square thumbnail button per picture.
class PictureGrid : public ViewController {
public:
    const char* className() const override { return "TallyoPictureGrid"; }
    std::vector<fs::path> pictures;
    std::function<void(size_t)> onTap;
    std::function<void()> onCancel;
    std::function<void()> onDone;
    std::vector<ViewPtr> cells;

    void viewDidLoad() override {
        ViewController::viewDidLoad();
        view()->setBackgroundColor(Color::white());
        auto cancel = std::make_shared<BarButtonItem>();
        cancel->title = "取消";
        std::weak_ptr<ViewController> weak = weak_from_this();
        cancel->action = [weak] {
            if (auto self = std::static_pointer_cast<PictureGrid>(weak.lock()); self && self->onCancel) self->onCancel();
        };
        navigationItem().rightBarButtonItem = cancel;
        if (onDone) {
            auto done = std::make_shared<BarButtonItem>();
            done->title = "完成";
            done->style = BarButtonStyle::Done;
            done->action = [weak] {
                if (auto self = std::static_pointer_cast<PictureGrid>(weak.lock()); self && self->onDone) self->onDone();
            };
            navigationItem().leftBarButtonItem = done;
        }
        Rect b = view()->bounds();
        double top = NavigationBar::kStatusBarHeight + NavigationBar::kHeight;
        auto scroll = make<ScrollView>(Rect{0, top, b.width, b.height - top});
        scroll->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        view()->addSubview(scroll);
        const int perRow = 4;
        const double gap = 2;
        double side = (b.width - gap * (perRow + 1)) / perRow;
        for (size_t i = 0; i < pictures.size(); ++i) {
            double x = gap + double(i % perRow) * (side + gap);
            double y = gap + double(i / perRow) * (side + gap);
            auto cell = make<Button>(Rect{x, y, side, side});
            cell->setTag(int64_t(i) + 1);
            cell->setClipsToBounds(true);
            cell->setBackgroundColor(Color::gray(0.9));
            cell->setAccessibilityIdentifier(pictures[i].filename().string());
            cell->backgroundImageView()->setContentMode(ContentMode::ScaleAspectFill);
            cell->setBackgroundImage(render::Image::fromPickedFile(pictures[i].string()));
            cell->addTarget(
                [weak, i](Control&) {
                    if (auto self = std::static_pointer_cast<PictureGrid>(weak.lock()); self && self->onTap) self->onTap(i);
                },
                TouchUpInside);
            scroll->addSubview(cell);
            cells.push_back(cell);
        }
        size_t rows = (pictures.size() + perRow - 1) / perRow;
        scroll->setContentSize({b.width, gap + double(rows) * (side + gap)});
        if (pictures.empty()) {
            auto empty = make<Label>(Rect{0, 100, b.width, 30});
            empty->setText("没有照片");
            empty->setTextAlignment(TextAlignment::Center);
            empty->setTextColor(Color::gray(0.6));
            scroll->addSubview(empty);
        }
    }
};

// The square in the middle of a picture (what the editing frame keeps by default).
ImagePtr centredSquare(const ImagePtr& image) {
    if (!image) return nullptr;
    auto upright = image->upright();
    if (!upright) return image;
    double w = upright->pixelWidth(), h = upright->pixelHeight();
    double side = std::min(w, h);
    return upright->cropped({std::floor((w - side) / 2), std::floor((h - side) / 2), side, side});
}

}  // namespace

fs::path photoLibraryFolder() { return core::AppHome::root() / "Pictures"; }

fs::path cameraFolder() { return photoLibraryFolder() / "Camera"; }

std::vector<fs::path> picturesForSource(ImagePickerSourceType source) {
    if (source == ImagePickerSourceType::Camera) return picturesIn(cameraFolder());
    auto all = picturesIn(photoLibraryFolder());
    auto camera = picturesIn(cameraFolder());
    all.insert(all.end(), camera.begin(), camera.end());
    return all;
}

// --- One picture

ImagePickerController::ImagePickerController() : NavigationController(std::make_shared<PictureGrid>()) {}

bool ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType source) {
    if (source == ImagePickerSourceType::Camera) return !picturesIn(cameraFolder()).empty();
    return true;
}

void ImagePickerController::loadView() {
    pictures_ = picturesForSource(sourceType);
    auto grid = std::static_pointer_cast<PictureGrid>(viewControllers().front());
    grid->pictures = pictures_;
    grid->setTitle(sourceType == ImagePickerSourceType::Camera ? "拍照" : "照片");
    std::weak_ptr<ViewController> weak = weak_from_this();
    grid->onTap = [weak](size_t i) {
        if (auto self = std::static_pointer_cast<ImagePickerController>(weak.lock())) self->pick(i);
    };
    grid->onCancel = [weak] {
        if (auto self = std::static_pointer_cast<ImagePickerController>(weak.lock())) self->cancel();
    };
    NavigationController::loadView();
}

bool ImagePickerController::pick(size_t index) {
    if (index >= pictures_.size()) return false;
    auto keep = shared_from_this();
    PickedMedia media;
    media.path = pictures_[index].string();
    media.originalImage = render::Image::fromPickedFile(media.path);
    if (!media.originalImage) return false;
    if (allowsEditing) media.editedImage = centredSquare(media.originalImage);
    if (auto d = delegate.lock()) {
        d->imagePickerDidFinishPicking(*this, media);
    } else {
        dismissViewController(true);
    }
    return true;
}

void ImagePickerController::cancel() {
    auto keep = shared_from_this();
    if (auto d = delegate.lock())
        d->imagePickerDidCancel(*this);
    else
        dismissViewController(true);
}

// --- Several pictures

AssetsPickerController::AssetsPickerController() : NavigationController(std::make_shared<PictureGrid>()) {}

void AssetsPickerController::loadView() {
    pictures_ = picturesForSource(ImagePickerSourceType::SavedPhotosAlbum);
    auto grid = std::static_pointer_cast<PictureGrid>(viewControllers().front());
    grid->pictures = pictures_;
    grid->setTitle("相机胶卷");
    std::weak_ptr<ViewController> weak = weak_from_this();
    grid->onTap = [weak](size_t i) {
        if (auto self = std::static_pointer_cast<AssetsPickerController>(weak.lock())) self->toggle(i);
    };
    grid->onCancel = [weak] {
        if (auto self = std::static_pointer_cast<AssetsPickerController>(weak.lock())) self->cancel();
    };
    grid->onDone = [weak] {
        if (auto self = std::static_pointer_cast<AssetsPickerController>(weak.lock())) self->done();
    };
    NavigationController::loadView();
    // A tick over each chosen picture.
    for (auto& cell : grid->cells) {
        auto mark = make<Label>(Rect{cell->bounds().width - 26, 4, 22, 22});
        mark->setBackgroundColor(Color::rgb(0x0088fb));
        mark->setCornerRadius(11);
        mark->setClipsToBounds(true);
        mark->setTextColor(Color::white());
        mark->setFont(Font::boldSystem(13));
        mark->setTextAlignment(TextAlignment::Center);
        mark->setHidden(true);
        cell->addSubview(mark);
        marks_.push_back(mark);
    }
}

bool AssetsPickerController::toggle(size_t index) {
    if (index >= pictures_.size()) return false;
    auto it = std::find(selection_.begin(), selection_.end(), index);
    if (it != selection_.end()) {
        selection_.erase(it);
        refreshMarks();
        return true;
    }
    if (int64_t(selection_.size()) >= std::max<int64_t>(0, maximumNumberOfSelection)) {
        char text[64];
        std::snprintf(text, sizeof text, "最多只能选择%lld张图片", static_cast<long long>(maximumNumberOfSelection));
        auto alert = std::make_shared<AlertView>("提示", text, std::weak_ptr<AlertViewDelegate>(), "确定");
        alert->show();
        return false;
    }
    selection_.push_back(index);
    refreshMarks();
    return true;
}

void AssetsPickerController::refreshMarks() {
    for (size_t i = 0; i < marks_.size(); ++i) {
        auto it = std::find(selection_.begin(), selection_.end(), i);
        auto label = std::static_pointer_cast<Label>(marks_[i]);
        label->setHidden(it == selection_.end());
        if (it != selection_.end()) label->setText(std::to_string(it - selection_.begin() + 1));
    }
}

void AssetsPickerController::done() {
    auto keep = shared_from_this();
    std::vector<ImagePtr> images;
    for (size_t index : selection_)
        if (auto image = render::Image::fromPickedFile(pictures_[index].string())) images.push_back(image);
    if (auto d = delegate.lock()) d->assetsPickerDidFinishPicking(*this, images);
    dismissViewController(true);
}

void AssetsPickerController::cancel() {
    auto keep = shared_from_this();
    if (auto d = delegate.lock()) d->assetsPickerDidCancel(*this);
    dismissViewController(true);
}

// --- Browser

PhotoBrowser::PhotoBrowser(std::vector<BrowserPhoto> photos, size_t startIndex)
    : photos_(std::move(photos)), index_(photos_.empty() ? 0 : std::min(startIndex, photos_.size() - 1)) {}

void PhotoBrowser::viewDidLoad() {
    ViewController::viewDidLoad();
    setHidesBottomBarWhenPushed(true);
    view()->setBackgroundColor(Color::black());
    imageView_ = make<ImageView>(view()->bounds());
    imageView_->setContentMode(ContentMode::ScaleAspectFit);
    imageView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    view()->addSubview(imageView_);
    counter_ = make<Label>(Rect{0, view()->bounds().height - 50, view()->bounds().width, 30});
    counter_->setTextColor(Color::white());
    counter_->setTextAlignment(TextAlignment::Center);
    counter_->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    view()->addSubview(counter_);

    std::weak_ptr<ViewController> weak = weak_from_this();
    auto next = std::make_shared<SwipeGestureRecognizer>([weak](GestureRecognizer&) {
        if (auto self = std::static_pointer_cast<PhotoBrowser>(weak.lock())) self->showNextPhoto();
    });
    next->direction = SwipeLeft;
    auto previous = std::make_shared<SwipeGestureRecognizer>([weak](GestureRecognizer&) {
        if (auto self = std::static_pointer_cast<PhotoBrowser>(weak.lock())) self->showPreviousPhoto();
    });
    previous->direction = SwipeRight;
    // Presented (not in a stack), a tap closes the browser.
    auto close = std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer&) {
        auto self = weak.lock();
        if (self && !self->navigationController() && self->presentingViewController())
            self->dismissViewController(true);
    });
    view()->addGestureRecognizer(next);
    view()->addGestureRecognizer(previous);
    view()->addGestureRecognizer(close);
    showCurrent();
}

void PhotoBrowser::setCurrentPhotoIndex(size_t index) {
    if (photos_.empty()) return;
    index_ = std::min(index, photos_.size() - 1);
    if (isViewLoaded()) showCurrent();
}

void PhotoBrowser::showNextPhoto() {
    if (index_ + 1 < photos_.size()) setCurrentPhotoIndex(index_ + 1);
}

void PhotoBrowser::showPreviousPhoto() {
    if (index_ > 0) setCurrentPhotoIndex(index_ - 1);
}

void PhotoBrowser::showCurrent() {
    if (photos_.empty()) {
        counter_->setText("");
        imageView_->setImage(nullptr);
        return;
    }
    const auto& photo = photos_[index_];
    std::string counter = std::to_string(index_ + 1) + " / " + std::to_string(photos_.size());
    counter_->setText(counter);
    setTitle(counter);
    if (photo.image)
        imageView_->setImage(photo.image);
    else
        imageView_->setImageWithURL(photo.url);
}

}  // namespace ui

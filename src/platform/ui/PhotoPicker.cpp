#include "platform/ui/PhotoPicker.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <set>
#include <string_view>

#include "platform/core/AppHome.h"
#include "platform/core/Files.h"
#include "platform/net/ImageLoader.h"
#include "platform/render/Canvas.h"
#include "platform/render/Image.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"

namespace fs = std::filesystem;

namespace ui {

namespace {

bool isPicture(const fs::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".png" || ext == ".jpg" || ext == ".jpeg";
}

// The pictures of a folder by their names: its files, and its links (a person's folder of links to
// their photos is theirs), whatever they lead to: each is read on a worker, through pictureFile.
std::vector<fs::path> picturesIn(const fs::path& folder) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code kind;
        if (isPicture(it->path()) && (it->is_symlink(kind) || it->is_regular_file(kind))) out.push_back(it->path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The file a picture of the library is read from: itself, or the regular file its link leads to.
// A link that loops, leads nowhere or to anything but a regular file is read as the link itself,
// which a picture file may not be: it shows as unreadable, so none is left out without a word.
std::string pictureFile(const fs::path& path) {
    std::error_code error;
    if (!fs::is_symlink(path, error)) return path.string();
    const fs::path target = fs::canonical(path, error);
    if (error || !fs::is_regular_file(target, error)) return path.string();
    return target.string();
}

// One picture of a grid: its thumbnail, decoded off the main thread for the cell's pixels while
// the cell shows it, and the number of its place among the chosen ones.
class PictureCell : public CollectionViewCell {
public:
    static constexpr const char* kIdentifier = "picture";

    static std::shared_ptr<PictureCell> make() {
        auto cell = std::make_shared<PictureCell>();
        cell->setClipsToBounds(true);
        cell->thumbnail = ui::make<ImageView>(Rect{0, 0, 50, 50});
        cell->thumbnail->setContentMode(ContentMode::ScaleAspectFill);
        cell->thumbnail->setClipsToBounds(true);
        cell->contentView()->addSubview(cell->thumbnail);
        cell->mark = ui::make<Label>(Rect{0, 0, 22, 22});
        cell->mark->setBackgroundColor(Color::rgb(0x0088fb));
        cell->mark->setCornerRadius(11);
        cell->mark->setClipsToBounds(true);
        cell->mark->setTextColor(Color::white());
        cell->mark->setFont(Font::boldSystem(13));
        cell->mark->setTextAlignment(TextAlignment::Center);
        cell->mark->setHidden(true);
        cell->contentView()->addSubview(cell->mark);
        return cell;
    }

    const char* className() const override { return "TallyoPictureCell"; }

    void layoutSubviews() override {
        CollectionViewCell::layoutSubviews();
        const Rect b = bounds();
        thumbnail->setFrame({0, 0, b.width, b.height});
        mark->setFrame({b.width - 26, 4, 22, 22});
    }

    // A cell leaving the grid lets its picture and its decode go: what the grid holds is what
    // it shows (and the few the grid keeps).
    void didMoveToSuperview() override {
        CollectionViewCell::didMoveToSuperview();
        if (!superview()) forget();
    }

    void forget() {
        load.cancel();
        thumbnail->setImage(nullptr);
        index = kNone;
    }

    static constexpr size_t kNone = size_t(-1);
    std::shared_ptr<ImageView> thumbnail;
    std::shared_ptr<Label> mark;
    net::CancelToken load;
    size_t index = kNone;  // the picture shown or coming
};

// The grid screen of the pickers: one square thumbnail per picture, in a collection that makes
// cells only for the pictures in view. Opening it reads no picture on the main thread.
void showUnreadable(const std::string& notice);

class PictureGrid : public ViewController, public CollectionViewDataSource, public CollectionViewDelegate {
public:
    const char* className() const override { return "TallyoPictureGrid"; }
    std::vector<fs::path> pictures;
    std::function<void(size_t)> onTap;
    std::function<void()> onCancel;
    std::function<void()> onDone;
    // The place (from 1) of picture `index` among the chosen ones; 0 when it is not chosen.
    std::function<size_t(size_t)> chosenPlace;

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
        const double gap = 2;
        const double side = (b.width - gap * (kPerRow + 1)) / kPerRow;
        thumbnailPixels_ = {side * Screen::scale(), side * Screen::scale()};
        CollectionViewFlowLayout layout;
        layout.itemSize = {side, side};
        layout.minimumLineSpacing = gap;
        layout.minimumInteritemSpacing = gap;
        layout.sectionInset = {gap, gap, gap, gap};
        collection_ = std::make_shared<CollectionView>(Rect{0, top, b.width, b.height - top}, layout);
        collection_->setBackgroundColor(Color::white());
        collection_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        collection_->registerCell(PictureCell::kIdentifier, [] { return PictureCell::make(); });
        auto self = std::static_pointer_cast<PictureGrid>(shared_from_this());
        collection_->setDataSource(std::static_pointer_cast<CollectionViewDataSource>(self));
        collection_->setDelegate(std::static_pointer_cast<CollectionViewDelegate>(self));
        view()->addSubview(collection_);
        // The cells in view exist once the screen does, as a grid of buttons would; their
        // thumbnails follow from the worker.
        collection_->layoutIfNeeded();
        if (pictures.empty()) {
            auto empty = make<Label>(Rect{0, 100, b.width, 30});
            empty->setText("没有照片");
            empty->setTextAlignment(TextAlignment::Center);
            empty->setTextColor(Color::gray(0.6));
            collection_->addSubview(empty);
        }
    }

    // The chosen marks of the cells in view, after a choice changed.
    void refreshMarks() {
        if (!collection_) return;
        for (const auto& cell : collection_->visibleCells()) showMark(static_cast<PictureCell&>(*cell));
    }

    // CollectionViewDataSource
    // The last line is filled up with empty places, so that its pictures stay in their columns
    // (a flow layout spreads a short line across the width).
    int64_t numberOfItems(CollectionView&, int64_t) override {
        return int64_t((pictures.size() + kPerRow - 1) / kPerRow * kPerRow);
    }

    CollectionViewCellPtr cellForItem(CollectionView& collection, const IndexPath& path) override {
        auto cell = std::static_pointer_cast<PictureCell>(collection.dequeueReusableCell(PictureCell::kIdentifier, path));
        if (size_t(path.item()) < pictures.size()) {
            cell->setBackgroundColor(Color::gray(0.9));
            show(cell, size_t(path.item()));
        } else {
            cell->forget();
            cell->setBackgroundColor(Color::clear());
            cell->setAccessibilityIdentifier({});
            showMark(*cell);
        }
        return cell;
    }

    // CollectionViewDelegate
    bool shouldSelectItem(CollectionView&, const IndexPath& path) override { return size_t(path.item()) < pictures.size(); }

    // A picture the grid shows as unreadable is not chosen: the alert says why at once.
    void didSelectItem(CollectionView& collection, const IndexPath& path) override {
        collection.deselectItem(path, false);
        if (tooLarge_.count(size_t(path.item()))) return showUnreadable(kTooLargePictureNotice);
        if (unreadable_.count(size_t(path.item()))) return showUnreadable(kUnreadablePictureNotice);
        if (onTap) onTap(size_t(path.item()));
    }

private:
    void show(const std::shared_ptr<PictureCell>& cell, size_t index) {
        if (cell->index != index) {  // else shown, or on its way
            cell->forget();
            cell->index = index;
            cell->setAccessibilityIdentifier(pictures[index].filename().string());
            if (ImagePtr kept = keptThumbnail(index))
                cell->thumbnail->setImage(kept);
            else
                startThumbnail(cell);
        }
        showMark(*cell);
    }

    void startThumbnail(const std::shared_ptr<PictureCell>& cell) {
        const size_t index = cell->index;
        std::weak_ptr<PictureCell> weakCell = cell;
        std::weak_ptr<ViewController> weakGrid = weak_from_this();
        // Set on the worker before the result reaches the main thread.
        auto tooLarge = std::make_shared<bool>(false);
        cell->load = net::ImageLoader::shared().decode(
            [path = pictures[index], fit = thumbnailPixels_, tooLarge]() -> net::Decoded {
                return render::Image::fromPickedFile(pictureFile(path), fit, tooLarge.get());
            },
            [weakCell, weakGrid, index, tooLarge](const net::Decoded& decoded) {
                auto image = std::static_pointer_cast<const render::Image>(decoded);
                // A file it cannot draw shows so, rather than a grey cell that seems to wait;
                // kept as a thumbnail, it is not read again when scrolled back to.
                auto grid = std::static_pointer_cast<PictureGrid>(weakGrid.lock());
                if (!image) {
                    image = unreadablePicturePlaceholder();
                    if (grid) grid->unreadable_.insert(index);
                    if (grid && *tooLarge) grid->tooLarge_.insert(index);
                }
                if (grid) grid->keepThumbnail(index, image);
                if (auto cell = weakCell.lock(); cell && cell->index == index) cell->thumbnail->setImage(image);
            });
    }

    void showMark(PictureCell& cell) {
        const size_t place = chosenPlace && cell.index != PictureCell::kNone ? chosenPlace(cell.index) : 0;
        cell.mark->setHidden(place == 0);
        cell.mark->setText(place > 0 ? std::to_string(place) : std::string());
    }

    ImagePtr keptThumbnail(size_t index) {
        for (auto it = kept_.begin(); it != kept_.end(); ++it) {
            if (it->first != index) continue;
            kept_.splice(kept_.end(), kept_, it);  // now the most recent
            return it->second;
        }
        return nullptr;
    }

    void keepThumbnail(size_t index, const ImagePtr& image) {
        std::erase_if(kept_, [index](const auto& entry) { return entry.first == index; });
        kept_.emplace_back(index, image);
        while (kept_.size() > kKeptThumbnails) kept_.pop_front();
    }

    static constexpr size_t kPerRow = 4;
    std::shared_ptr<CollectionView> collection_;
    Size thumbnailPixels_;
    std::list<std::pair<size_t, ImagePtr>> kept_;  // the most recently shown last
    std::set<size_t> unreadable_;                   // the pictures shown as unreadable
    std::set<size_t> tooLarge_;                     // those of them refused for their size
};

// Tells the person that chosen pictures could not be read, in the picker's own alert.
void showUnreadable(const std::string& notice) {
    auto alert = std::make_shared<AlertView>("提示", notice, std::weak_ptr<AlertViewDelegate>(), "确定");
    alert->show();
}

// A chosen picture, decoded once with the pixels it is used at; `*tooLarge` says whether one
// that gave none was refused for its size.
ImagePtr pickedPicture(const fs::path& path, bool* tooLarge) {
    const double side = double(kPickedPicturePixels);
    return render::Image::fromPickedFile(pictureFile(path), {side, side}, tooLarge);
}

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

// Chosen pictures on their way to a picker's delegate: each read and decoded on the image
// loader's workers, in line with the thumbnails (a file's size and pixels come from outside, so
// the main thread never waits for them), handed back to the main thread, and passed on
// together, in the order chosen, once the last is in. Meanwhile a HUD over the grid shows the
// wait and takes its taps. Dropped (the picker cancelled, closed or gone), it passes nothing on,
// and the decodes that have not begun never run.
class PictureDelivery {
public:
    using Make = std::function<net::Decoded()>;
    using Made = std::vector<net::Decoded>;

    PictureDelivery(const ViewPtr& grid, std::vector<Make> makes, std::function<void(Made)> done)
        : made_(makes.size()), waiting_(makes.size()), done_(std::move(done)) {
        hud_ = ProgressHUD::showAddedTo(grid, false);
        hud_->removeFromSuperViewOnHide = true;
        for (size_t i = 0; i < makes.size(); ++i)
            decodes_.push_back(net::ImageLoader::shared().decode(std::move(makes[i]), [this, i](const net::Decoded& made) {
                // Called on the main thread while this lives: dropping it drops the calls to come.
                made_[i] = made;
                if (--waiting_ > 0) return;
                auto done = std::move(done_);
                done(std::move(made_));  // may end this delivery
            }));
    }
    ~PictureDelivery() { hud_->hide(false); }

    PictureDelivery(const PictureDelivery&) = delete;
    PictureDelivery& operator=(const PictureDelivery&) = delete;

private:
    Made made_;
    size_t waiting_;
    std::function<void(Made)> done_;
    std::shared_ptr<ProgressHUD> hud_;
    std::vector<net::CancelToken> decodes_;
};

namespace {

std::atomic<bool> followsDesktop{false};

// The value of `key` in a user-dirs.dirs text: KEY="$HOME/path" or KEY="/path", one a line,
// # starting a comment. Empty when the key is not there or its value is of another shape.
fs::path userDirectory(const std::string& text, std::string_view key, const fs::path& home) {
    fs::path found;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        start = end + 1;
        line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
        if (!line.starts_with(key)) continue;
        line.remove_prefix(key.size());
        line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
        if (!line.starts_with('=')) continue;
        line.remove_prefix(1);
        line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
        if (!line.starts_with('"')) continue;
        line.remove_prefix(1);
        std::string value;
        bool closed = false;
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '"') {
                closed = true;
                break;
            }
            if (line[i] == '\\' && i + 1 < line.size()) ++i;
            value.push_back(line[i]);
        }
        if (!closed) continue;
        if (value == "$HOME" || value.starts_with("$HOME/")) {
            if (home.empty()) continue;
            found = home / std::string_view(value).substr(std::min<size_t>(value.size(), 6));
        } else if (value.starts_with('/')) {
            found = value;
        }  // the last line naming the key wins, as the desktop reads it
    }
    return found;
}

}  // namespace

std::optional<fs::path> desktopPicturesFolder() {
    const char* homeVariable = std::getenv("HOME");
    const fs::path home = homeVariable && *homeVariable ? fs::path(homeVariable) : fs::path();
    const char* configVariable = std::getenv("XDG_CONFIG_HOME");
    fs::path config = configVariable && *configVariable ? fs::path(configVariable) : home / ".config";
    if (config.empty() || config.is_relative()) return std::nullopt;
    auto text = core::readFile(config / "user-dirs.dirs");
    if (!text.ok()) return std::nullopt;
    fs::path folder = userDirectory(text.value(), "XDG_PICTURES_DIR", home).lexically_normal();
    if (folder.empty()) return std::nullopt;
    if (!folder.has_filename() && folder.has_parent_path()) folder = folder.parent_path();  // "…/Pictures/"
    std::error_code error;
    if (!fs::is_directory(folder, error)) return std::nullopt;
    if (!home.empty() && fs::equivalent(folder, home, error)) return std::nullopt;
    return folder;
}

void setLibraryFollowsDesktop(bool follows) { followsDesktop.store(follows); }

fs::path photoLibraryFolder() {
    if (followsDesktop.load())
        if (auto desktop = desktopPicturesFolder()) return *desktop;
    return core::AppHome::root() / "Pictures";
}

fs::path cameraFolder() { return photoLibraryFolder() / "Camera"; }

ImagePtr unreadablePicturePlaceholder() {
    // Drawn once, in the grid's greys: a picture's frame with a hill and a sun, struck through.
    static const ImagePtr placeholder = render::Image::drawn({80, 80}, 2, [](render::Canvas& canvas) {
        const Color line = Color::gray(0.72);
        canvas.fill(Color::gray(0.93));
        canvas.strokeRoundedRect({20, 24, 40, 32}, 3, line, 2);
        canvas.fillPolygon({{24, 52}, {34, 40}, {41, 47}, {46, 43}, {56, 52}}, line);
        canvas.fillEllipse({46, 29, 7, 7}, line);
        canvas.drawLine({18, 62}, {62, 18}, Color::gray(0.93), 5);
        canvas.drawLine({18, 62}, {62, 18}, line, 2);
    });
    return placeholder;
}

std::string unreadablePicturesNotice(size_t count, size_t tooLarge) {
    const std::string pictures = "有" + std::to_string(count) + "张图片";
    if (tooLarge == 0) return pictures + "无法读取";
    if (tooLarge >= count) return pictures + "过大，无法读取";
    return pictures + "无法读取，其中" + std::to_string(tooLarge) + "张过大";
}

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
    if (index >= pictures_.size() || delivery_) return false;
    auto make = [path = pictures_[index], editing = allowsEditing]() -> net::Decoded {
        auto media = std::make_shared<PickedMedia>();
        media->path = path.string();
        bool tooLarge = false;
        media->originalImage = pickedPicture(path, &tooLarge);
        // A picture refused for its size comes back without pixels, to say so.
        if (!media->originalImage) return tooLarge ? media : nullptr;
        if (editing) media->editedImage = centredSquare(media->originalImage);
        return media;
    };
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto deliver = [weak](PictureDelivery::Made made) {
        auto self = std::static_pointer_cast<ImagePickerController>(weak.lock());
        if (!self) return;
        self->delivery_.reset();
        auto media = std::static_pointer_cast<const PickedMedia>(std::move(made.front()));
        if (!media || !media->originalImage) {  // no picture: the grid stays for another choice
            showUnreadable(media ? kTooLargePictureNotice : kUnreadablePictureNotice);
            return;
        }
        if (auto d = self->delegate.lock())
            d->imagePickerDidFinishPicking(*self, *media);
        else
            self->dismissViewController(true);
    };
    delivery_ = std::make_shared<PictureDelivery>(viewControllers().front()->view(), std::vector<PictureDelivery::Make>{make},
                                                  std::move(deliver));
    return true;
}

void ImagePickerController::cancel() {
    auto keep = shared_from_this();
    delivery_.reset();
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
    grid->chosenPlace = [weak](size_t i) -> size_t {
        auto self = std::static_pointer_cast<AssetsPickerController>(weak.lock());
        if (!self) return 0;
        auto it = std::find(self->selection_.begin(), self->selection_.end(), i);
        return it == self->selection_.end() ? 0 : size_t(it - self->selection_.begin()) + 1;
    };
    NavigationController::loadView();
}

bool AssetsPickerController::toggle(size_t index) {
    if (index >= pictures_.size() || delivery_) return false;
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
    if (viewControllers().empty()) return;
    std::static_pointer_cast<PictureGrid>(viewControllers().front())->refreshMarks();
}

void AssetsPickerController::done() {
    if (delivery_) return;
    if (selection_.empty()) {
        finish({});
        return;
    }
    std::vector<PictureDelivery::Make> makes;
    // Which chosen pictures were refused for their size: each set on its worker before its
    // result reaches the main thread.
    auto tooLarge = std::make_shared<std::vector<char>>(selection_.size(), 0);
    for (size_t i = 0; i < selection_.size(); ++i)
        makes.push_back([path = pictures_[selection_[i]], tooLarge, i]() -> net::Decoded {
            bool refused = false;
            ImagePtr image = pickedPicture(path, &refused);
            (*tooLarge)[i] = refused;
            return image;
        });
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto deliver = [weak, chosen = selection_, tooLarge](PictureDelivery::Made made) {
        auto self = std::static_pointer_cast<AssetsPickerController>(weak.lock());
        if (!self) return;
        self->delivery_.reset();
        std::vector<ImagePtr> images;  // the pictures among them, in the order chosen
        std::vector<size_t> unreadable;
        size_t refusedForSize = 0;
        for (size_t i = 0; i < made.size(); ++i) {
            if (made[i]) {
                images.push_back(std::static_pointer_cast<const render::Image>(std::move(made[i])));
            } else {
                unreadable.push_back(chosen[i]);  // one made for each chosen, in the same order
                refusedForSize += (*tooLarge)[i] ? 1 : 0;
            }
        }
        if (unreadable.empty()) {
            self->finish(images);
            return;
        }
        const std::string notice = unreadablePicturesNotice(unreadable.size(), refusedForSize);
        if (images.empty()) {
            // Nothing to hand over: the person chooses again, without the ones that failed.
            std::erase_if(self->selection_, [&](size_t index) {
                return std::find(unreadable.begin(), unreadable.end(), index) != unreadable.end();
            });
            self->refreshMarks();
            showUnreadable(notice);
            return;
        }
        self->finish(images);
        showUnreadable(notice);
    };
    delivery_ = std::make_shared<PictureDelivery>(viewControllers().front()->view(), std::move(makes), std::move(deliver));
}

void AssetsPickerController::finish(const std::vector<ImagePtr>& images) {
    auto keep = shared_from_this();
    if (auto d = delegate.lock()) d->assetsPickerDidFinishPicking(*this, images);
    dismissViewController(true);
}

void AssetsPickerController::cancel() {
    auto keep = shared_from_this();
    delivery_.reset();
    if (auto d = delegate.lock()) d->assetsPickerDidCancel(*this);
    dismissViewController(true);
}

// --- Browser

PhotoBrowser::PhotoBrowser(std::vector<BrowserPhoto> photos, size_t startIndex)
    : photos_(std::move(photos)), index_(photos_.empty() ? 0 : std::min(startIndex, photos_.size() - 1)) {}

void PhotoBrowser::loadView() {
    std::weak_ptr<ViewController> weak = weak_from_this();
    loadViewHearingKeys([weak](const KeyPress& press) {
        auto self = std::static_pointer_cast<PhotoBrowser>(weak.lock());
        if (!self || press.key != Key::Escape || press.control) return false;
        self->close();
        return true;
    });
}

void PhotoBrowser::close() {
    auto self = shared_from_this();
    auto nav = navigationController();
    if (nav && nav->viewControllers().size() > 1 && nav->topViewController() == self)
        nav->popViewController(true);
    else if (!nav && presentingViewController())
        dismissViewController(true);
}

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
    auto close = std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer&) {
        if (auto self = std::static_pointer_cast<PhotoBrowser>(weak.lock())) self->close();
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

#pragma once
// Choosing and viewing pictures. Where the phone opens its photo library or its camera, these
// read a folder: every PNG or JPEG in the library folder and its Camera/ folder is the library
// (by file name; a link is read where it leads when that is a regular file, else it shows as
// unreadable), and Camera/ holds what "the camera" can take; without that folder (or with
// nothing in it) the camera is unavailable. The library folder is the app home's Pictures
// folder, or the desktop's Pictures folder where the app follows the desktop (its window does).
// The grids show thumbnails decoded off the main thread for the pictures in view only; a
// chosen picture is read once, off the main thread too, with the pixels it is used at, and
// reaches the delegate when it is ready.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"

namespace ui {

class ImageView;
class Label;

enum class ImagePickerSourceType { PhotoLibrary, Camera, SavedPhotosAlbum };

// The library: the desktop's Pictures folder when the app follows the desktop and the desktop
// names one, else the app home's Pictures folder.
std::filesystem::path photoLibraryFolder();
std::filesystem::path cameraFolder();
// The folder a person's desktop keeps pictures in: XDG_PICTURES_DIR of user-dirs.dirs in
// $XDG_CONFIG_HOME (~/.config by default), when it names a folder that exists other than the
// home folder itself (which is how a desktop turns the folder off).
std::optional<std::filesystem::path> desktopPicturesFolder();
// Whether the library follows the desktop. Off unless the app's window turns it on, so tests,
// benches and screenshot runs read only the app home's Pictures, never a person's own.
void setLibraryFollowsDesktop(bool follows);

// Chosen pictures keep enough pixels to cover this many on each side, which is the most the app
// uses of one (it sends pictures at 640 pixels wide at most); their size in points stays the
// picture's own.
inline constexpr int kPickedPicturePixels = 640;
// Thumbnails a picker grid keeps for pictures scrolled back to, besides those it shows.
inline constexpr size_t kKeptThumbnails = 32;
// The picture files a source offers, in order.
std::vector<std::filesystem::path> picturesForSource(ImagePickerSourceType source);
// What a grid cell shows for a file it cannot draw (one that is no picture, or too large to
// read): a blank picture, crossed out, in place of its thumbnail. A tap on it chooses nothing:
// the alert "提示" / kUnreadablePictureNotice (kTooLargePictureNotice for a picture refused for
// its size) / "确定" says why.
ImagePtr unreadablePicturePlaceholder();
// The notice a picker shows when chosen pictures cannot be read: for the one-picture picker's
// one picture, and for the `count` of those chosen together, `tooLarge` of them refused for
// their size.
inline constexpr const char* kUnreadablePictureNotice = "该图片无法读取";
inline constexpr const char* kTooLargePictureNotice = "该图片过大，无法读取";
std::string unreadablePicturesNotice(size_t count, size_t tooLarge = 0);

class ImagePickerController;
class PictureDelivery;

// What was picked: the picture as it is, the square the user kept when editing, the file.
struct PickedMedia {
    ImagePtr originalImage;
    ImagePtr editedImage;
    std::string path;
};

class ImagePickerControllerDelegate {
public:
    virtual ~ImagePickerControllerDelegate() = default;
    virtual void imagePickerDidFinishPicking(ImagePickerController& picker, const PickedMedia& media) {}
    virtual void imagePickerDidCancel(ImagePickerController& picker) {}
};

// Picks one picture from a source; with editing allowed the edited picture is its centred square.
class ImagePickerController : public NavigationController {
public:
    ImagePickerController();
    const char* className() const override { return "UIImagePickerController"; }

    static bool isSourceTypeAvailable(ImagePickerSourceType source);
    ImagePickerSourceType sourceType = ImagePickerSourceType::PhotoLibrary;
    bool allowsEditing = false;
    std::weak_ptr<ImagePickerControllerDelegate> delegate;

    // What a tap on picture `index` of the grid does: starts reading the picture, which reaches
    // the delegate in a later pass of the run loop. A picture that cannot be read reaches no
    // one: the alert "提示" / kUnreadablePictureNotice / "确定" says so, and the picker stays
    // open for another choice. False, and nothing starts, while a picture picked before is on
    // its way. The cancel button drops a picture on its way.
    bool pick(size_t index);
    void cancel();
    const std::vector<std::filesystem::path>& pictures() const { return pictures_; }

    void loadView() override;

private:
    std::vector<std::filesystem::path> pictures_;
    std::shared_ptr<PictureDelivery> delivery_;
};

class AssetsPickerController;

class AssetsPickerControllerDelegate {
public:
    virtual ~AssetsPickerControllerDelegate() = default;
    // The full-size pictures in the order they were chosen.
    virtual void assetsPickerDidFinishPicking(AssetsPickerController& picker, const std::vector<ImagePtr>& images) {}
    virtual void assetsPickerDidCancel(AssetsPickerController& picker) {}
};

// Picks up to maximumNumberOfSelection pictures from the library (the camera-roll album).
class AssetsPickerController : public NavigationController {
public:
    AssetsPickerController();
    const char* className() const override { return "ZYQAssetPickerController"; }

    int64_t maximumNumberOfSelection = 9;
    std::weak_ptr<AssetsPickerControllerDelegate> delegate;

    const std::vector<std::filesystem::path>& pictures() const { return pictures_; }
    const std::vector<size_t>& selection() const { return selection_; }
    // A tap on picture `index`: chooses or unchooses it; choosing past the maximum shows the
    // alert "最多只能选择%zd张图片" and chooses nothing. False when refused, and while the
    // chosen pictures are on their way.
    bool toggle(size_t index);
    // "完成": reads the chosen pictures, then hands them over and closes, in a later pass of the
    // run loop; again while they are on their way, nothing. "取消" drops them and closes.
    // Chosen pictures that cannot be read are left out, and the alert "提示" /
    // unreadablePicturesNotice(their count) / "确定" says how many; when none can be read,
    // nothing is handed over, they are unchosen and the picker stays open.
    void done();
    void cancel();

    void loadView() override;

private:
    void refreshMarks();
    void finish(const std::vector<ImagePtr>& images);
    std::vector<std::filesystem::path> pictures_;
    std::vector<size_t> selection_;
    std::shared_ptr<PictureDelivery> delivery_;
};

// One entry of the photo browser: a picture, or the address of one loaded on demand.
struct BrowserPhoto {
    ImagePtr image;
    std::string url;
    std::string caption;
};

// Shows one picture at a time over black, with "k / n" on top; swipes move between them.
// Pushed, it is left with the bar's back button; a tap, or Escape, closes it.
class PhotoBrowser : public ViewController {
public:
    explicit PhotoBrowser(std::vector<BrowserPhoto> photos, size_t startIndex = 0);
    const char* className() const override { return "MWPhotoBrowser"; }

    size_t numberOfPhotos() const { return photos_.size(); }
    const std::vector<BrowserPhoto>& photos() const { return photos_; }
    size_t currentIndex() const { return index_; }
    // Out-of-range indexes go to the nearest photo.
    void setCurrentPhotoIndex(size_t index);
    void showNextPhoto();
    void showPreviousPhoto();
    const std::shared_ptr<ImageView>& imageView() const { return imageView_; }

    void loadView() override;
    void viewDidLoad() override;

private:
    void showCurrent();
    // Pushed, it is popped (it shows no bar to go back with); presented, it is dismissed.
    void close();
    std::vector<BrowserPhoto> photos_;
    size_t index_;
    std::shared_ptr<ImageView> imageView_;
    std::shared_ptr<Label> counter_;
};

}  // namespace ui

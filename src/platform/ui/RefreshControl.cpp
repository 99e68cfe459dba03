#include "platform/ui/RefreshControl.h"

#include <cmath>
#include <cstdio>

#include "platform/core/RunLoop.h"
#include "platform/render/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

namespace ui {

namespace {

size_t slot(RefreshState state) { return static_cast<size_t>(state); }

const std::string kNoTitle;
const std::vector<std::string> kNoImages;

}  // namespace

// ---- RefreshControl ----

RefreshControl::RefreshControl(double height) : View(Rect{0, 0, 0, height}) {
    setBackgroundColor(Color::clear());
    label_ = std::make_shared<Label>();
    label_->setBackgroundColor(Color::clear());
    label_->setFont(Font::system(13));
    label_->setTextColor(Color::rgb(0x666666));
    label_->setTextAlignment(TextAlignment::Center);
    picture_ = std::make_shared<ImageView>();
    picture_->setBackgroundColor(Color::clear());
}

void RefreshControl::refreshLook() {
    label_->setText(currentTitle());
    std::string name = currentImageName();
    picture_->setHidden(name.empty());
    picture_->setImage(name.empty() ? nullptr : render::Image::named(name));
    setNeedsLayout();
    layoutIfNeeded();
}

void RefreshControl::layoutSubviews() {
    View::layoutSubviews();
    Rect b = bounds();
    label_->setFrame({0, 0, b.width, b.height});
    if (picture_->isHidden()) return;
    Size p = picture_->image() ? picture_->image()->size() : Size{};
    double textWidth = label_->text().empty() ? 0 : label_->sizeThatFits({b.width, b.height}).width;
    // The picture stands left of the centred text (in the middle when there is none).
    double x = textWidth > 0 ? (b.width - textWidth) / 2 - 15 - p.width : (b.width - p.width) / 2;
    picture_->setFrame({x, (b.height - p.height) / 2, p.width, p.height});
}

std::shared_ptr<ScrollView> RefreshControl::scrollView() const {
    return std::dynamic_pointer_cast<ScrollView>(superview());
}

bool RefreshControl::isAttached() const {
    auto scroll = scrollView();
    if (!scroll) return false;
    return scroll->refreshHeader().get() == this || scroll->refreshFooter().get() == this;
}

void RefreshControl::didMoveToSuperview() {
    View::didMoveToSuperview();
    if (label_->superview().get() != this) {
        addSubview(picture_);
        addSubview(label_);
    }
    refreshLook();
    // Taken off its scroll view, a refreshing control has nothing left to refresh.
    if (!superview() && state_ != RefreshState::Idle) {
        state_ = RefreshState::Idle;
        frameTimer_.invalidate();
    }
}

void RefreshControl::setHidden(bool hidden) {
    // Hidden while it refreshes (an answer that hides it before its refresh is ended), a control
    // ends its refresh first, and the list it held open settles back: a hidden control takes no
    // room, whatever state it was left in.
    const bool ends = hidden && !isHidden() && state_ != RefreshState::Idle;
    View::setHidden(hidden);
    if (!ends) return;
    setState(RefreshState::Idle);
    if (auto scroll = scrollView(); scroll && isAttached()) scroll->refreshInsetsDidChange(true);
}

void RefreshControl::beginRefreshing() {
    if (state_ == RefreshState::Refreshing || isHidden() || !isAttached()) return;
    setState(RefreshState::Refreshing);
    // The block may end the refreshing at once (a cached answer); it sees the state set.
    if (auto block = block_) block();
}

void RefreshControl::endRefreshing() {
    if (state_ == RefreshState::Idle) return;
    setState(RefreshState::Idle);
}

void RefreshControl::setState(RefreshState state) {
    if (state == state_) return;
    RefreshState old = state_;
    double before = insetContribution();
    state_ = state;
    frameTimer_.invalidate();
    if (state == RefreshState::Refreshing) {
        refreshingSince_ = core::now();
        if (images(state).size() > 1 && frameDuration_ > 0) {
            frameTimer_ = core::Timer::scheduled(frameDuration_, true, [this](core::Timer&) { refreshLook(); });
        }
    }
    refreshLook();
    stateDidChange(old);
    setNeedsDisplay();
    if (insetContribution() != before) {
        if (auto scroll = scrollView(); scroll && isAttached()) scroll->refreshInsetsDidChange(true);
    }
}

const std::string& RefreshControl::title(RefreshState state) const {
    size_t i = slot(state);
    return i < 3 ? titles_[i] : kNoTitle;
}

void RefreshControl::setTitle(std::string title, RefreshState state) {
    size_t i = slot(state);
    if (i < 3) titles_[i] = std::move(title);
    refreshLook();
}

void RefreshControl::setImages(std::vector<std::string> names, RefreshState state) {
    size_t i = slot(state);
    if (i < 3) images_[i] = std::move(names);
    refreshLook();
}

const std::vector<std::string>& RefreshControl::images(RefreshState state) const {
    size_t i = slot(state);
    return i < 3 ? images_[i] : kNoImages;
}

std::string RefreshControl::currentImageName() const {
    const auto& names = images(state_);
    if (names.empty()) return {};
    if (state_ != RefreshState::Refreshing || frameDuration_ <= 0) return names.front();
    double elapsed = std::max(0.0, core::now() - refreshingSince_);
    // The clock counts seconds since 1970, so differences carry rounding of about 1e-7 s.
    auto frame = static_cast<size_t>(std::floor(elapsed / frameDuration_ + 1e-4));
    return names[frame % names.size()];
}

// ---- RefreshHeader ----

RefreshHeader::RefreshHeader(Block block) : RefreshControl(kHeight) {
    setRefreshingBlock(std::move(block));
    setTitle("下拉刷新", RefreshState::Idle);
    setTitle("松开刷新", RefreshState::Pulling);
    setTitle("正在刷新…", RefreshState::Refreshing);
}

std::shared_ptr<RefreshHeader> RefreshHeader::animatedPicture(Block block) {
    auto header = std::make_shared<RefreshHeader>(std::move(block));
    std::vector<std::string> frames;
    for (int i = 1; i <= 14; ++i) frames.push_back("bird_" + std::to_string(i));
    header->setImages({"bird_1"}, RefreshState::Idle);
    header->setImages({"bird_1"}, RefreshState::Pulling);
    header->setImages(std::move(frames), RefreshState::Refreshing);
    return header;
}

double RefreshHeader::insetContribution() const {
    return state() == RefreshState::Refreshing && !isHidden() ? kHeight : 0;
}

void RefreshHeader::scrollViewDidScroll(ScrollView& scrollView) {
    if (!scrollView.isDragging() || isHidden() || isRefreshing()) return;
    // Pulled past the rest position by the header's whole height.
    double threshold = -scrollView.contentInset().top - kHeight;
    setState(scrollView.contentOffset().y < threshold ? RefreshState::Pulling : RefreshState::Idle);
}

void RefreshHeader::scrollViewDidEndDragging(ScrollView&) {
    if (state() == RefreshState::Pulling) beginRefreshing();
}

void RefreshHeader::stateDidChange(RefreshState old) {
    // Started by code while the list rests: bring the header into view.
    auto scroll = scrollView();
    if (state() == RefreshState::Refreshing && old == RefreshState::Idle && scroll && !scroll->isDragging()) {
        Point offset = scroll->contentOffset();
        double top = -scroll->contentInset().top - kHeight;
        if (offset.y > top) scroll->decelerateTo({offset.x, top}, 0.25, false);
    }
    // Ended while still coming into view (a quick answer): the reveal stops where it is, and
    // the scroll view settles back from there instead of finishing the reveal.
    if (state() == RefreshState::Idle && old == RefreshState::Refreshing && scroll && !scroll->isDragging() &&
        scroll->isAnimatingOffset())
        scroll->stopScrolling();
}

// ---- RefreshFooter ----

RefreshFooter::RefreshFooter(Block block) : RefreshControl(kHeight) {
    setRefreshingBlock(std::move(block));
    setTitle("上拉加载更多", RefreshState::Idle);
    setTitle("上拉加载更多", RefreshState::Pulling);
    setTitle("正在加载…", RefreshState::Refreshing);
}

double RefreshFooter::insetContribution() const { return isHidden() ? 0 : kHeight; }

namespace {

// Whether the content fills more than the visible height (else the footer is always in view).
bool contentFillsScreen(const ScrollView& scrollView) {
    return scrollView.contentInset().top + scrollView.contentSize().height > scrollView.bounds().height;
}

bool footerFullyVisible(const ScrollView& scrollView) {
    double footerBottom = scrollView.contentSize().height + scrollView.contentInset().bottom + RefreshFooter::kHeight;
    return scrollView.contentOffset().y + scrollView.bounds().height >= footerBottom - 0.5;
}

}  // namespace

void RefreshFooter::beginForPull(ScrollView& scrollView) {
    if (startedOnPull_ == scrollView.pullSerial()) return;
    startedOnPull_ = scrollView.pullSerial();
    beginRefreshing();
}

void RefreshFooter::scrollViewDidScroll(ScrollView& scrollView, Point from) {
    if (isHidden() || state() != RefreshState::Idle) return;
    // Moved by the person (a finger, the wheel, the touchpad or the keys) or carried on by them.
    if (!scrollView.isDragging() && !scrollView.isDecelerating() && !scrollView.isWheeling()) return;
    // Only a move toward the end asks for more. A list settling back from past its end after
    // the pull that started a load keeps the footer in view; when that load answers before the
    // list has come to rest, the footer must not start again by itself.
    if (scrollView.contentOffset().y <= from.y) return;
    if (contentFillsScreen(scrollView) && footerFullyVisible(scrollView)) beginForPull(scrollView);
}

void RefreshFooter::scrollViewDidEndDragging(ScrollView& scrollView) {
    if (isHidden() || state() != RefreshState::Idle) return;
    if (contentFillsScreen(scrollView)) {
        if (footerFullyVisible(scrollView)) beginForPull(scrollView);
        return;
    }
    // A short list: any pull upward from the rest position loads more.
    if (scrollView.contentOffset().y > -scrollView.contentInset().top + 0.5) beginForPull(scrollView);
}

bool RefreshFooter::scrollViewWheeledPastEnd(ScrollView& scrollView) {
    if (isHidden() || state() != RefreshState::Idle || !isAttached()) return false;
    // A long list asks once its footer is in view; a short list shows it all the time.
    if (contentFillsScreen(scrollView) && !footerFullyVisible(scrollView)) return false;
    // Asked already since the list last moved: one pull, one load.
    if (startedOnPull_ == scrollView.pullSerial()) return false;
    beginForPull(scrollView);  // its block may end it at once (a cached answer)
    return true;
}

}  // namespace ui

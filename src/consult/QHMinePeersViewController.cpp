/*
 * Puts two list pages under a hand-drawn bar and segment strip, and defines the first of those
 * lists plus a row with two extra buttons. The container's viewDidLoad builds bar, strip and mark,
 * then hands over the pages. After that a segment change goes through the base class first and
 * then through moveMark, which finds the mark again by its tag. The list page only supplies
 * requests, rows, heights and taps to the paging base class; answers come back through the base's
 * two blocks.
 */
#include "consult/QHMinePeersViewController.h"

#include <nlohmann/json.hpp>

#include "consult/ConsultRowParts.h"
#include "consult/QHAgentoneCell.h"
#include "consult/QHMyJoinPeeViewController.h"
#include "foundation/CustomSegmentControl.h"
#include "foundation/JsonData.h"
#include "platform/render/Image.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "web/WebPageSupport.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {
constexpr double kBarHeight = 64;
constexpr double kStatusBar = 20;
constexpr double kStripHeight = 40;
constexpr const char* kCellIdentifier = "QHAgentoneCell";
}  // namespace

// ---- QHMinePeersViewController

void QHMinePeersViewController::viewDidLoad() {
    SegmentPageController::viewDidLoad();
    const double width = ui::Screen::size().width;
    view()->setBackgroundColor(UIColor::colorWithHexString("f6f6f9"));

    // The container is not a base screen: it draws its own bar.
    auto bar = std::make_shared<ui::View>(ui::Rect{0, 0, width, kBarHeight});
    bar->setBackgroundColor(UIColor::brandBlue());
    view()->addSubview(bar);
    auto titleHolder = std::make_shared<ui::View>(ui::Rect{70, kStatusBar, width - 88, kBarHeight});
    titleHolder->setBackgroundColor(ui::Color::clear());
    bar->addSubview(titleHolder);
    // The title lies in a holder that starts at x 70, so a width of width - 140 keeps it clear of
    // the 70-wide button on either side: on a 320-wide screen it runs from 70 to 250 and its
    // centred text is centred on the screen.
    auto title = std::make_shared<ui::Label>(ui::Rect{0, 0, width - 140, 44});
    title->setTextAlignment(ui::TextAlignment::Center);
    title->setTextColor(ui::Color::white());
    title->setFont(UIFont::regular(15));
    title->setText("我的交流");
    titleHolder->addSubview(title);
    backButton = std::make_shared<ui::Button>(ui::Rect{0, kStatusBar, 70, 44});
    backButton->setTitleColor(ui::Color::white());
    backButton->titleLabel()->setFont(UIFont::regular(15));
    backButton->setImage(render::Image::named("navBar_back"));
    backButton->setAccessibilityIdentifier("back");
    // The controller owns the button and the button keeps the handler, so a strong capture would
    // be a cycle that keeps the screen alive after it is popped. shared_from_this also requires
    // the controller to be held by a shared_ptr by the time it loads.
    std::weak_ptr<QHMinePeersViewController> weak =
        std::static_pointer_cast<QHMinePeersViewController>(shared_from_this());
    backButton->addTarget(
        [weak](ui::Control&) {
            if (auto self = weak.lock()) self->navigationBarLeftButtonPressed();
        },
        ui::TouchUpInside);
    bar->addSubview(backButton);
    auto right = std::make_shared<ui::Button>(ui::Rect{width - 70, kStatusBar, 70, 44});
    right->setTitleColor(ui::Color::white());
    right->titleLabel()->setFont(UIFont::regular(15));
    bar->addSubview(right);

    // The segment strip.
    const std::vector<std::string> titles{"我发起的", "我参与的"};
    // Set before anything divides by it: the segment width below and moveMark both use this count.
    // Two titles on a 320-wide screen give segments of 160.
    segItemCount = int32_t(titles.size());
    segmentTopView = std::make_shared<ui::View>(ui::Rect{0, kBarHeight, width, kStripHeight});
    view()->addSubview(segmentTopView);
    const double segment = width / double(segItemCount);
    auto strip = std::make_shared<ui::ImageView>(ui::Rect{0, 0, width, kStripHeight});
    strip->setBackgroundColor(ui::Color::white());
    strip->setUserInteractionEnabled(true);
    // Half a point high at 39.5, so it ends exactly at the strip's lower edge of 40.
    auto bottom = std::make_shared<ui::View>(ui::Rect{0, 39.5, width, 0.5});
    bottom->setBackgroundColor(UIColor::grayf6());
    strip->addSubview(bottom);
    // Counting starts at 1 because separators stand only between segments. With two segments of
    // 160 there is a single one, at x 159.5.
    for (int32_t k = 1; k < segItemCount; ++k) {
        auto separator = std::make_shared<ui::View>(ui::Rect{segment * k - 0.5, 5, 0.5, 30});
        separator->setBackgroundColor(UIColor::grayf6());
        strip->addSubview(separator);
    }
    // The mark starts at x 0, under the first segment, and is exactly one segment wide, which
    // moveMark relies on when it sets only the centre.
    auto selection = std::make_shared<ui::ImageView>(ui::Rect{0, 39, segment, 1});
    selection->setBackgroundColor(UIColor::brandBlue());
    // No field holds the mark; this tag is how mark() finds it, so no other view inside the strip
    // may carry the same tag.
    selection->setTag(kMarkTag);
    strip->addSubview(selection);
    segmentTopView->addSubview(strip);
    TitleStripLook look;
    look.font = UIFont::regular(13);
    look.unselectedColor = UIColor::black95();
    look.selectedColor = UIColor::brandBlue();
    addTitleStrip(strip, strip->bounds(), titles, look);

    // The pages stand in the same order as the titles above, since one index selects both a title
    // and its page.
    setPages({std::make_shared<QHMyPeerViewController>(), std::make_shared<QHMyJoinPeeViewController>()});
    // The strip and the bar stay over the pages.
    view()->bringSubviewToFront(bar);
    view()->bringSubviewToFront(segmentTopView);
}

// Searches the view that holds the title strip, so the mark has to be added to that same view. The
// result is null before the strip is built or while it has no parent, and callers must check for
// that.
ui::ViewPtr QHMinePeersViewController::mark() const {
    return titleStrip() && titleStrip()->superview() ? titleStrip()->superview()->viewWithTag(kMarkTag) : nullptr;
}

void QHMinePeersViewController::navigationBarLeftButtonPressed() {
    // Without a navigation controller there is nothing to pop and the press has no effect.
    if (auto navigation = navigationController()) navigation->popViewController(true);
}

// Centres the mark under segment `index` by changing only the x of its centre. On a 320-wide strip
// with two segments, index 1 gives 80 + 160 = 240. It returns early when the mark or strip is
// missing, or when the count is zero, which would otherwise be a division by zero.
void QHMinePeersViewController::moveMark(int64_t index, bool animated) {
    auto selection = mark();
    auto strip = titleStrip();
    if (!selection || !strip || segItemCount <= 0) return;
    const double segment = strip->frame().width / double(segItemCount);
    const double x = segment * 0.5 + segment * double(index);
    // Captures the view and the target x by value, so the animation does not need this controller
    // to stay alive.
    auto move = [selection, x] {
        auto centre = selection->center();
        centre.x = x;
        selection->setCenter(centre);
    };
    if (animated)
        ui::animate(0.3, move);
    else
        move();
}

void QHMinePeersViewController::titleStripDidChange(int64_t index) {
    SegmentPageController::titleStripDidChange(index);
    moveMark(index, true);
}

void QHMinePeersViewController::setSegmentControlViewIndex(int64_t index) {
    // A call made before the strip exists is dropped, and the index is not remembered for later.
    if (!titleStrip()) return;
    titleStrip()->setSelectedSegmentIndex(index);
    moveMark(index, true);
}

// ---- QHMyPeerViewController

void QHMyPeerViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    // The container's bar covers this page's own.
    navView->setHidden(true);
    const auto screen = ui::Screen::size();
    // Starts right below the container's bar and strip, at 64 + 40 = 104, and takes the remaining
    // height: 464 on a 568-high screen.
    buildTable({0, kBarHeight + kStripHeight, screen.width, screen.height - kBarHeight - kStripHeight});
    loadNewTableData();
}

void QHMyPeerViewController::requestPage(int64_t page) {
    // Nothing is returned here; the page's outcome arrives later through one of the two blocks
    // handed over with the request.
    track(HTTPManager::my_cityonline(pageParameters(currentUser()->mustParameters(), page), pageArrivedBlock(),
                              pageFailedBlock()));
}

ui::TableViewCellPtr QHMyPeerViewController::recordCell(ui::TableView& tableView, const Json& record) {
    // The cast gives null both when no row is waiting for reuse and when the waiting one has
    // another type; either way a new row is made.
    auto cell = std::dynamic_pointer_cast<QHAgentoneCell>(tableView.dequeueReusableCell(kCellIdentifier));
    if (!cell) cell = std::make_shared<QHAgentoneCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // Runs for reused rows too, which otherwise would still show their previous record.
    cell->updateData(record);
    return cell;
}

// Worked out from the record alone, without a row, so it has to agree with the layout that
// QHAgentoneCell::updateData produces.
double QHMyPeerViewController::recordHeight(const Json& record) { return QHAgentoneCell::cellForHeight(record); }

void QHMyPeerViewController::didSelectRecord(const Json& record) {
    // The key must be spelled "id_" exactly, because the detail's setScreenValue ignores any other
    // key.
    consult::pushScreen(*this, "QHMyPeersDetailViewController", {{"id_", longValue(record, "ri_id")}});
}

// ---- QHMyPeerCell

QHMyPeerCell::QHMyPeerCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : QHPeersOnlineCell(style, reuseIdentifier) {
    const double width = consult::screenWidth();
    auto button = [](const ui::Rect& frame) {
        auto made = std::make_shared<ui::Button>(frame);
        made->setBackgroundColor(ui::Color::clear());
        made->setTitleColor(ui::Color{0.6, 0.6, 0.6, 1});
        made->titleLabel()->setFont(UIFont::regular(13));
        return made;
    };
    // The two buttons lie side by side against the right edge: 50 wide from width - 120, then 70
    // wide from width - 70. Their y of 0 is provisional until updateData places them under the
    // text.
    deleteBtn = button({width - 120, 0, 50, 30});
    deleteBtn->setTitle(std::string("删除"));
    hideBtn = button({width - 70, 0, 70, 30});
    contentView()->addSubview(deleteBtn);
    contentView()->addSubview(hideBtn);
}

void QHMyPeerCell::updateData() {
    // Must run first: it fits contentLabel to the new text, and the bottom of that label decides
    // where the buttons go.
    QHPeersOnlineCell::updateData();
    const auto hidden = dict.is_object() ? dict.find("ishide") : dict.end();
    // Accepts a JSON boolean or a number: true and 1 both count as hidden, while a missing key or
    // a record that is not an object counts as not hidden. The object test stands first so that
    // the iterator is used only when it came from a real lookup.
    const bool isHidden = dict.is_object() && hidden != dict.end() &&
                          (hidden->is_boolean() ? hidden->get<bool>() : intValue(dict, "ishide") != 0);
    hideBtn->setTitle(std::string(isHidden ? "取消隐藏" : "隐藏"));
    // For a text that ends at 115 both buttons move to y 125; x and size stay as the constructor
    // set them.
    const double y = contentLabel->frame().maxY() + 10;
    for (const auto& button : {deleteBtn, hideBtn}) {
        auto frame = button->frame();
        frame.y = y;
        button->setFrame(frame);
    }
}

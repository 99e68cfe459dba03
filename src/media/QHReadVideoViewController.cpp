/*
 * Shows the cached topics and videos at once, then asks the server for both and replaces what is
 * shown as the answers arrive. viewDidLoad builds the table and its banner before the first load,
 * since the answers write into them. The two requests of page 1 are answered separately: the
 * videos go through the blocks of the base class, the topics through loadTopReadList. topDataArray
 * joins the banner's parts: configHeader makes one banner page per topic in order, and
 * didClickPage uses the page index to find the topic again.
 */
#include "media/QHReadVideoViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/Unity.h"
#include "media/MediaCommon.h"
#include "platform/render/Image.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PendingContent.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "reading/QHImgVideoCell.h"
#include "reading/QHReadMoreInfoViewController.h"
#include "reading/ReadingSupport.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

// The 12 point grey gap plus the 40 point white strip that viewForHeader draws; change one of
// these and the others must follow.
constexpr double kSectionHeaderHeight = 52;

}  // namespace

void QHReadVideoViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("热门视频");
    reading::logEvent("v6_sp_zt_click", className());

    topDataArray = Unity::cacheObjectForKey("videoTop");
    // The cache may hold nothing or another kind of value. didClickPage compares the tapped index
    // with size() and then indexes by position, so the value must be an array from the start.
    if (!topDataArray.is_array()) topDataArray = Json::array();
    showCachedFirstPage("videoList");

    const auto screen = ui::Screen::size();
    const double width = screen.width;
    Options options;
    options.style = ui::TableViewStyle::Grouped;
    options.emptyRow = false;
    options.loadingHUD = false;
    buildTable({0, 64, width, screen.height - 64}, options);
    useStandardLook(UIColor::groupedBackground());
    table->setSeparatorInset({0, 0, 0, 0});

    // The banner keeps 15 points free on each side and a fixed ratio. On a screen 375 wide it is
    // 345 wide and 345 * 0.56 = 193.2 tall, and the header around it is 223.2 tall.
    const double bannerHeight = (width - 30) * 0.56;
    auto header = std::make_shared<ui::View>(ui::Rect{0, 0, width, bannerHeight + 30});
    header->setBackgroundColor(ui::Color::white());
    autoView = AutoAdPageScrollView::make({15, 15, width - 30, bannerHeight}, AutoAdPageScrollView::kHorizontal);
    autoView->setBackgroundColor(UIColor::groupedBackground());
    autoView->autoScrollDelayTime = 3.0;
    autoView->delegate = std::static_pointer_cast<AutoAdPageScrollViewDelegate>(
        std::static_pointer_cast<QHReadVideoViewController>(shared_from_this()));
    autoView->shouldAutoShow(true);
    autoView->setClipsToBounds(true);
    header->addSubview(autoView);
    // Needs autoView with its final frame, because the pages and the dots are measured from its
    // bounds.
    configHeader(topDataArray);
    table->setTableHeaderView(header);
    // A grouped table leaves room under a section; 0.1 shrinks that to practically nothing.
    table->setSectionFooterHeight(0.1);

    // A screenshot waits for the topics as well as for the videos.
    std::weak_ptr<QHReadVideoViewController> weak = std::static_pointer_cast<QHReadVideoViewController>(shared_from_this());
    // The block holds the page weakly, so waiting for the topics does not keep a closed page
    // alive; a page that is gone counts as finished. The flag is not lowered again by a refresh,
    // so only the first answer is waited for.
    ui::PendingContent::add(shared_from_this(), [weak] {
        auto page = weak.lock();
        return !page || page->topicsAnswered_;
    });
    loadNewReadData();
}

// Called when the topics request ends, in success or failure, so the pull-down header can close
// while the videos are still on their way. The header is checked because a table may have none.
void QHReadVideoViewController::endHeaderRefreshing() {
    if (auto& header = table->refreshHeader()) header->endRefreshing();
}

void QHReadVideoViewController::requestPage(int64_t page) {
    track(HTTPManager::v6_video_info(pageParameters(mustParameters(), page), recordsArrivedBlock(), pageFailedBlock()));
    // Topics come with the first page only; asking again for page 2 and later would rebuild the
    // banner while the user scrolls down the list.
    if (page == 1) loadTopReadList();
}

void QHReadVideoViewController::loadTopReadList() {
    track(HTTPManager::v6_video_zhuanti_info(
        mustParameters(),
        guarded([this](bool, const api::Message&, const Json& data) {
            topicsAnswered_ = true;
            endHeaderRefreshing();
            // An answer without topics empties the records but leaves the pictures: a tap on
            // the banner then opens nothing.
            topDataArray = data.is_array() ? data : Json::array();
            configHeader(topDataArray);
            // An empty answer is written as well, so the next visit starts with no banner pictures
            // until the server sends topics.
            Unity::writeFileWithObject(topDataArray, "videoTop");
        }),
        guarded([this](bool shown, const api::Message& message) {
            // A failure also counts as an answer, otherwise the pending content added in
            // viewDidLoad would never finish. The topics and pictures already shown stay as they
            // are.
            topicsAnswered_ = true;
            if (shown) showHttpRequestFailMessage(message);
            else HdMsgBox::sharedInstance()->hideAllHUDsInView(view());
            endHeaderRefreshing();
        })));
}

// Rebuilds all banner pages from the topics. A topic without a "pic" still gets its page, with an
// empty address and the default picture, because skipping it would shift the later pages against
// topDataArray and a tap would open the wrong topic.
void QHReadVideoViewController::configHeader(const Json& topics) {
    if (!topics.is_array() || topics.empty()) return;
    const auto bounds = autoView->bounds();
    std::vector<ui::ViewPtr> views;
    for (const auto& topic : topics) {
        auto itemView = std::make_shared<ui::View>(bounds);
        itemView->setBackgroundColor(ui::Color::clear());
        auto picture = std::make_shared<ui::ImageView>(bounds);
        picture->setBackgroundColor(ui::Color::white());
        picture->setImageWithURL(strValue(topic, "pic", ""), render::Image::named("common_default"));
        itemView->addSubview(picture);
        views.push_back(itemView);
    }
    autoView->setViewsArray(std::move(views));
    auto& dots = autoView->pageControl();
    // The dots sit in the lower right corner, 12 points from the edge, and grow to the left with
    // the number of topics. In a banner 345 wide, dots 50 wide start at 345 - 12 - 50 = 283.
    const double dotsWidth = dots->sizeForNumberOfPages(int64_t(topics.size())).width;
    dots->setFrame({bounds.width - 12 - dotsWidth, bounds.height - 20, dotsWidth, 10});
}

void QHReadVideoViewController::didClickPage(AutoAdPageScrollView&, int64_t index) {
    // The pictures can outnumber the records after an empty answer, so the index is checked before
    // it is used.
    if (index < 0 || size_t(index) >= topDataArray.size()) return;
    auto navigation = navigationController();
    if (!navigation) return;
    const Json& topic = topDataArray[size_t(index)];
    auto videos = std::make_shared<QHReadMoreInfoViewController>();
    videos->isImgType = false;
    videos->titleStr = strValue(topic, "title", "");
    videos->receiveDict = topic;
    videos->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(videos, true);
}

ui::TableViewCellPtr QHReadVideoViewController::recordCell(ui::TableView& tableView, const Json& record) {
    auto cell = std::dynamic_pointer_cast<QHImgVideoCell>(tableView.dequeueReusableCell("Cell"));
    // The cast gives null both when no cell waits for reuse and when the waiting one has another
    // class; either way a new cell is made. updateData then fills new and reused cells alike.
    if (!cell) cell = std::make_shared<QHImgVideoCell>(ui::TableViewCellStyle::Default, "Cell", 1);
    cell->setSeparatorInset(ui::EdgeInsets{0, 0, 0, 0});
    cell->setLayoutMargins({0, 0, 0, 0});
    cell->updateData(record);
    return cell;
}

double QHReadVideoViewController::recordHeight(const Json&) { return QHImgVideoCell::cellForHeight(); }

double QHReadVideoViewController::heightForHeader(ui::TableView&, int64_t) { return kSectionHeaderHeight; }

ui::ViewPtr QHReadVideoViewController::viewForHeader(ui::TableView&, int64_t) {
    const double width = ui::Screen::size().width;
    auto header = std::make_shared<ui::View>(ui::Rect{0, 0, width, kSectionHeaderHeight});
    header->setBackgroundColor(UIColor::groupedBackground());
    auto strip = std::make_shared<ui::View>(ui::Rect{0, 12, width, 40});
    strip->setBackgroundColor(ui::Color::white());
    header->addSubview(strip);
    auto title = std::make_shared<ui::Label>(ui::Rect{15, 0, 60, 40});
    title->setFont(UIFont::regular(15));
    title->setTextColor(UIColor::black35());
    title->setTextAlignment(ui::TextAlignment::Center);
    title->setText("精品原创");
    strip->addSubview(title);
    return header;
}

void QHReadVideoViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    RecordListScreen::didSelectRow(tableView, indexPath);
    // The redraw comes after the base class has handled the tap, because the title turns grey only
    // once didSelectRecord has marked the article as read. A row with no record behind it is left
    // alone.
    if (itemAt(indexPath.row).is_object()) (void)tableView.reloadRows({indexPath}, ui::TableViewRowAnimation::None);
}

void QHReadVideoViewController::didSelectRecord(const Json& found) {
    if (!found.is_object()) return;
    // A copy of its own, so the values used below do not depend on the list still holding the
    // record.
    const Json record = found;
    reading::logEvent("v6_sp_item_click", className());
    reading::pushArticleReader(*this, strValue(record, "url", ""), longValue(record, "a_id"), record);
    Unity::markArticleReaded(intValue(record, "a_id"));
}

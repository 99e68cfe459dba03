/*
 * Fills a grouped table and the carousel in its header from two JSON arrays, first from the cache
 * and then from two requests that differ only in their action. Each answer replaces its own array,
 * redraws its own part and is written back to the cache, so a failure of one leaves the other
 * untouched. Table callbacks and carousel taps index the arrays as they stand at that moment, so
 * an array has to be replaced before its views are redrawn. Blocks that outlive a call hold the
 * page weakly and do nothing once it is gone.
 */
#include "reading/QHReadInfoViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/JsonData.h"
#include "foundation/QHPropertyButton.h"
#include "foundation/Unity.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Text.h"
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

// A section header is a 12-point grey gap over a 40-point white band, 12 + 40 = 52, so this value
// and the band's frame in viewForHeader have to change together.
constexpr double kHeaderHeight = 52;
constexpr double kFooterHeight = 40;
// These are combined in answered_ with a bitwise or, so they must stay distinct powers of two: 1 |
// 2 = 3 is the value the pending check in viewDidLoad waits for.
constexpr int kTopAnswered = 1;
constexpr int kListAnswered = 2;

std::shared_ptr<ui::Label> whiteLabel(const ui::Rect& frame, double size, const std::string& text) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setBackgroundColor(ui::Color::clear());
    label->setTextColor(ui::Color::white());
    label->setFont(UIFont::regular(size));
    label->setText(text);
    return label;
}

// Gives the button its look only; sectionMoreButton adds the section index and the tap handler.
std::shared_ptr<QHPropertyButton> moreButton(const ui::Rect& frame) {
    auto button = std::make_shared<QHPropertyButton>(frame);
    button->setTitle(std::string("查看更多"));
    button->setTitleColor(UIColor::black95());
    button->titleLabel()->setFont(UIFont::regular(15));
    button->setTag(99);
    return button;
}

}  // namespace

// Needs the page to be owned by a shared_ptr already, so it can't be used in a constructor. Blocks
// kept by the table or its buttons take this pointer because a strong one would form a cycle: the
// page owns the table, and the table's block would own the page.
std::weak_ptr<QHReadInfoViewController> QHReadInfoViewController::weakSelf() {
    return std::static_pointer_cast<QHReadInfoViewController>(shared_from_this());
}

// Month and day with two digits each, so 7 March gives "03-07", which suits the narrow label on
// the badge.
std::string QHReadInfoViewController::currentDateString() { return core::formatDate(core::now(), "MM-dd"); }

void QHReadInfoViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    navView->setHidden(true);
    topDataArray = Unity::cacheObjectForKey("infoTop");
    categoryDataArray = Unity::cacheObjectForKey("infoList");
    // A cache entry that isn't an array is replaced by an empty one. The rest of the class relies
    // on this: size() of a JSON object would count its keys, and reading it by a numeric index
    // would throw.
    if (!topDataArray.is_array()) topDataArray = Json::array();
    if (!categoryDataArray.is_array()) categoryDataArray = Json::array();

    const auto screen = ui::Screen::size();
    const double width = screen.width;
    table = std::make_shared<ui::TableView>(ui::Rect{0, 0, width, screen.height - 153}, ui::TableViewStyle::Grouped);
    auto self = std::static_pointer_cast<QHReadInfoViewController>(shared_from_this());
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    table->setSeparatorColor(UIColor::grayf6());
    table->setSeparatorInset({0, 0, 0, 0});

    // The carousel has a 15-point margin on each side and is 0.56 times as high as it is wide. On
    // a 375-point screen it is 345 by 193.2, and the header is 223.2 high, which leaves 15 points
    // above and below.
    const double carouselHeight = (width - 30) * 0.56;
    auto header = std::make_shared<ui::View>(ui::Rect{0, 0, width, carouselHeight + 30});
    header->setBackgroundColor(ui::Color::white());
    autoView = AutoAdPageScrollView::make({15, 15, width - 30, carouselHeight}, AutoAdPageScrollView::kHorizontal);
    autoView->setBackgroundColor(UIColor::grayf6());
    autoView->autoScrollDelayTime = 3.0;
    autoView->delegate = std::static_pointer_cast<AutoAdPageScrollViewDelegate>(self);
    autoView->shouldAutoShow(true);
    autoView->setClipsToBounds(true);
    header->addSubview(autoView);
    // Draws the cached items before any request is sent. autoView needs its frame by now, because
    // configHeader sizes the pages from its bounds.
    configHeader(topDataArray);
    // Added after the carousel so that it lies over the carousel's left top corner; the date label
    // follows the badge for the same reason.
    auto badge = std::make_shared<ui::ImageView>(ui::Rect{23, 10, 48, 80});
    badge->setImage(render::Image::named("read_newInfo"));
    header->addSubview(badge);
    dateLbl = whiteLabel({26, 57, 45, 12}, 10, currentDateString());
    dateLbl->setTextAlignment(ui::TextAlignment::Center);
    header->addSubview(dateLbl);
    table->setTableHeaderView(header);
    table->setSectionFooterHeight(kFooterHeight);
    view()->addSubview(table);

    auto weak = weakSelf();
    table->setRefreshHeader(ui::RefreshHeader::animatedPicture([weak] {
        if (auto page = weak.lock()) page->loadReadData();
    }));
    // The condition becomes true once both requests have ended, by answer or by failure, or once
    // the page is gone, so a failed request doesn't hold it back. answered_ is not cleared again,
    // so a later pull to refresh doesn't make the condition false.
    ui::PendingContent::add(shared_from_this(), [weak] {
        auto page = weak.lock();
        return !page || page->answered_ == (kTopAnswered | kListAnswered);
    });
    loadReadData();
}

// Prepares one maker of failure blocks and one of answer blocks, then sends both requests, giving
// each its bit, cache key and redraw step. The table and autoView must exist first, because the
// blocks use them without a check.
void QHReadInfoViewController::loadReadData() {
    auto weak = weakSelf();
    // Both requests call this, so the refresh header is told to stop by whichever ends first, and
    // told again by the other.
    auto endRefresh = [](QHReadInfoViewController& page) {
        if (auto& header = page.table->refreshHeader()) header->endRefreshing();
    };
    // A failure still sets its bit, but leaves the arrays and the cache as they are, so the
    // content shown stays in place.
    auto fail = [weak, endRefresh](int answered) {
        return [weak, endRefresh, answered](bool shown, const api::Message& message) {
            auto self = weak.lock();
            if (!self) return;
            self->answered_ |= answered;
            if (shown) self->showHttpRequestFailMessage(message);
            endRefresh(*self);
        };
    };
    // An answer that is a list is shown and cached under `cacheKey`; an empty list is the
    // server's answer too: it is held and cached, so a tap on the carousel's remaining views
    // opens nothing and the next start shows none.
    auto done = [weak, endRefresh](int answered, const char* cacheKey, void (*show)(QHReadInfoViewController&, const Json&)) {
        // The bit is set and the refresh ended before the type check, so an answer that isn't a
        // list still counts as answered while page and cache keep their content. cacheKey is held
        // as a bare pointer until the answer comes, so callers must pass text that lives that
        // long, such as a literal. show is a plain function pointer, which is why it gets the page
        // as an argument instead of capturing it.
        return [weak, endRefresh, answered, cacheKey, show](bool, const api::Message&, const Json& data) {
            auto self = weak.lock();
            if (!self) return;
            self->answered_ |= answered;
            endRefresh(*self);
            if (!data.is_array()) return;
            show(*self, data);
            Unity::writeFileWithObject(data, cacheKey);
        };
    };
    Json parameters = currentUser()->mustParameters();
    parameters["action"] = "listtop";
    track(HTTPManager::v6_read_info(parameters,
                              done(kTopAnswered, "infoTop",
                                   [](QHReadInfoViewController& page, const Json& data) {
                                       page.topDataArray = data;
                                       page.configHeader(data);
                                   }),
                              fail(kTopAnswered)));
    parameters["action"] = "list";
    track(HTTPManager::v6_read_info(parameters,
                              done(kListAnswered, "infoList",
                                   [](QHReadInfoViewController& page, const Json& data) {
                                       page.categoryDataArray = data;
                                       page.table->reloadData();
                                   }),
                              fail(kListAnswered)));
}

// Each page is a picture, a shadow along its lower edge and white text, added in that order
// because later subviews cover earlier ones. In a carousel 193.2 points high the shadow starts at
// 136.2, the title at 148.2 and the line with tag and view count at 173.2.
void QHReadInfoViewController::configHeader(const Json& items) {
    if (!items.is_array() || items.empty()) return;
    const auto size = autoView->bounds().size();
    const double w = size.width;
    const double h = size.height;
    std::vector<ui::ViewPtr> views;
    for (const auto& item : items) {
        auto itemView = std::make_shared<ui::View>(autoView->bounds());
        itemView->setBackgroundColor(ui::Color::clear());
        auto picture = std::make_shared<ui::ImageView>(ui::Rect{0, 0, w, h});
        picture->setBackgroundColor(ui::Color::white());
        picture->setImageWithURL(strValue(item, "ad_image", ""), render::Image::named("common_default"));
        itemView->addSubview(picture);
        auto shadow = std::make_shared<ui::ImageView>(ui::Rect{0, h - 57, w, 57});
        shadow->setImage(render::Image::named("read_shadow"));
        itemView->addSubview(shadow);
        const std::string tags = strValue(item, "data.a_tag", "");
        // Keeps the text before the first comma, so "a,b" gives "a". Without a comma find returns
        // npos, and substr then yields the whole text.
        itemView->addSubview(whiteLabel({12, h - 20, 60, 10}, 10, tags.substr(0, tags.find(','))));
        itemView->addSubview(whiteLabel({12, h - 45, w - 52, 15}, 15, strValue(item, "ad_title", "")));
        auto icon = std::make_shared<ui::ImageView>(ui::Rect{82, h - 20, 10, 10});
        icon->setImage(render::Image::named("read_whiteBook"));
        itemView->addSubview(icon);
        itemView->addSubview(whiteLabel({96, h - 20, 40, 10}, 10, strValue(item, "data.a_view_count", "")));
        views.push_back(itemView);
    }
    autoView->setViewsArray(std::move(views));
    auto& dots = autoView->pageControl();
    // Aligns the dots to the right with a 12-point margin: in a carousel 345 wide, dots 50 wide
    // start at 283.
    const double dotsWidth = dots->sizeForNumberOfPages(int64_t(items.size())).width;
    dots->setFrame({w - 12 - dotsWidth, h - 20, dotsWidth, 10});
}

// configHeader makes the pages in the order of the records, so a page index is also the record
// index. It is still checked, because the pages on screen can outlast the records they were made
// from.
void QHReadInfoViewController::didClickPage(AutoAdPageScrollView&, int64_t index) {
    if (topDataArray.empty()) return;
    if (index < 0 || size_t(index) >= topDataArray.size()) return;
    reading::logEvent("v6_zx_click_lb_tp", className());
    // The carousel item wraps the article; the reader gets the inner record, which is also where
    // the address and id are read.
    const Json record = dictionaryValue(topDataArray[size_t(index)], "data");
    reading::pushArticleReader(*this, strValue(record, "url", ""), longValue(record, "a_id"), record);
}

// The section was fixed when the button was made, and the categories may have been replaced since,
// so it is checked against the current array. The event is logged before the navigation controller
// is looked up, so it counts taps rather than opened pages.
void QHReadInfoViewController::viewMoreBtnClick(int64_t section) {
    if (section < 0 || size_t(section) >= categoryDataArray.size()) return;
    reading::logEvent("v6_zx_click_more", className());
    const Json& category = categoryDataArray[size_t(section)];
    auto navigation = navigationController();
    if (!navigation) return;
    auto column = std::make_shared<QHReadMoreInfoViewController>();
    // These fields have to be set before the push, since the column's viewDidLoad builds its title
    // and first request from them.
    column->isImgType = true;
    column->titleStr = strValue(category, "ca_name", "");
    column->receiveDict = Json{{"ca_id", longValue(category, "ca_id")}};
    column->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(column, true);
}

// Returns a copy of the section's articles, or an empty array when the section is out of range or
// its "data" isn't a list, so callers can use size() without further checks.
Json QHReadInfoViewController::rowsOfSection(int64_t section) const {
    if (section < 0 || size_t(section) >= categoryDataArray.size()) return Json::array();
    Json rows = arrayValue(categoryDataArray[size_t(section)], "data");
    return rows.is_array() ? rows : Json::array();
}

int64_t QHReadInfoViewController::numberOfSections(ui::TableView&) { return int64_t(categoryDataArray.size()); }

int64_t QHReadInfoViewController::numberOfRows(ui::TableView&, int64_t section) {
    return int64_t(rowsOfSection(section).size());
}

ui::TableViewCellPtr QHReadInfoViewController::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    const Json rows = rowsOfSection(indexPath.section);
    // A row past the end gets a null record instead of an invalid read. A negative row turns into
    // a huge size_t and takes the same path.
    return QHImgVideoCell::rowFor(tableView, size_t(indexPath.row) < rows.size() ? rows[size_t(indexPath.row)] : Json());
}

double QHReadInfoViewController::heightForRow(ui::TableView&, const ui::IndexPath&) {
    return QHImgVideoCell::cellForHeight();
}

double QHReadInfoViewController::heightForHeader(ui::TableView&, int64_t) { return kHeaderHeight; }

double QHReadInfoViewController::heightForFooter(ui::TableView&, int64_t) { return kFooterHeight; }

// Builds a new view on each call from the current categories, so reloading the table is enough to
// bring in new titles. A section without a category gets an empty title.
ui::ViewPtr QHReadInfoViewController::viewForHeader(ui::TableView&, int64_t section) {
    const double width = ui::Screen::size().width;
    auto header = std::make_shared<ui::View>(ui::Rect{0, 0, width, kHeaderHeight});
    header->setBackgroundColor(UIColor::grayf6());
    auto band = std::make_shared<ui::View>(ui::Rect{0, 12, width, 40});
    band->setBackgroundColor(ui::Color::white());
    band->setTag(9999);
    header->addSubview(band);
    auto title = std::make_shared<ui::Label>(ui::Rect{15, 0, 60, 40});
    title->setFont(UIFont::regular(15));
    title->setTextColor(UIColor::black35());
    title->setTextAlignment(ui::TextAlignment::Center);
    title->setTag(999);
    title->setText(size_t(section) < categoryDataArray.size() ? strValue(categoryDataArray[size_t(section)], "ca_name", "")
                                                              : std::string());
    band->addSubview(title);
    // The button ends 15 points from the right edge, matching the title's left margin: on a
    // 375-point screen it runs from 300 to 360.
    band->addSubview(sectionMoreButton({width - 75, 0, 60, 40}, section));
    return header;
}

// Serves both header and footer, so the two buttons of a section open the same column. The tap
// handler uses the captured section, not idx.
std::shared_ptr<QHPropertyButton> QHReadInfoViewController::sectionMoreButton(const ui::Rect& frame, int64_t section) {
    auto more = moreButton(frame);
    more->idx = section;
    auto weak = weakSelf();
    more->addTarget(
        [weak, section](ui::Control&) {
            if (auto self = weak.lock()) self->viewMoreBtnClick(section);
        },
        ui::TouchUpInside);
    return more;
}

ui::ViewPtr QHReadInfoViewController::viewForFooter(ui::TableView&, int64_t section) {
    const double width = ui::Screen::size().width;
    auto footer = std::make_shared<ui::View>(ui::Rect{0, 0, width, kFooterHeight});
    footer->setBackgroundColor(ui::Color::white());
    // The button fills the footer, so a tap anywhere in it opens the column.
    footer->addSubview(sectionMoreButton({0, 0, width, kFooterHeight}, section));
    return footer;
}

// Deselects before the bounds check, so the highlight goes away even when the row has no record.
void QHReadInfoViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    const Json rows = rowsOfSection(indexPath.section);
    if (size_t(indexPath.row) >= rows.size()) return;
    reading::logEvent("v6_zx_item_click", className());
    const Json record = rows[size_t(indexPath.row)];
    reading::pushArticleReader(*this, strValue(record, "url", ""), longValue(record, "a_id"), record);
    // The mark has to be set before the row is reloaded, since the reload builds the cell again
    // and should find the article already read.
    Unity::markArticleReaded(intValue(record, "a_id"));
    (void)tableView.reloadRows({indexPath}, ui::TableViewRowAnimation::None);
}

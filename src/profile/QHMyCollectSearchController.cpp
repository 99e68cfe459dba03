/*
 * Searches the user's collected articles and consultations by keyword and shows the two result
 * groups as two table sections. The button and the keyboard's return key both lead to
 * searchAction(), which refuses an empty or already answered keyword and passes others to
 * loadFavList(). The success callback stores rows and counts and reloads the table, whose data
 * source and delegate methods read them back. The request parameters in dic also hold the last
 * keyword sent, which the cells and the "view all" screen use instead of the field's current text.
 * viewDidLoad() must have filled dic and built the table before a search runs.
 */
#include "profile/QHMyCollectSearchController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "consult/QHClientConsultCell.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/QHHelper.h"
#include "platform/core/Settings.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "reading/QHReadCommonCell.h"
#include "shell/AppDelegate.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"
#include "tools/Extensions/UIImageExtensions.h"

namespace {


// True only for a non-empty run of ASCII digits, so "120" passes while "12a", "-1" and "1/2" fail.
// The explicit empty test is needed because std::all_of returns true on an empty range.
bool allDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
}

// Builds a 35-point band with a stretched background and a text line inset by 10 on both sides.
// The caller places it through top and must add the returned view to a parent. Section headers and
// footers share it.
ui::ViewPtr strip(double width, double top, const std::string& image, const std::string& text) {
    auto holder = std::make_shared<ui::View>(ui::Rect{0, top, width, 35});
    auto picture = std::make_shared<ui::ImageView>(ui::Rect{0, 0, width, 35});
    picture->setImage(UIImage::stretchImage(image));
    holder->addSubview(picture);
    auto label = std::make_shared<ui::Label>(ui::Rect{10, 0, width - 20, 34});
    label->setFont(UIFont::regular(13));
    label->setTextColor(UIColor::colorWithRedi(101, 102, 103));
    label->setText(text);
    holder->addSubview(label);
    return holder;
}

// The label starts at y = 10 and is 35 high, so it ends at 45. The header heights of 45 and 90 are
// built on that figure.
ui::ViewPtr notFound(double width) {
    auto label = std::make_shared<ui::Label>(ui::Rect{10, 10, width - 20, 35});
    label->setBackgroundColor(ui::Color::white());
    label->setCornerRadius(5);
    label->setClipsToBounds(true);
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setText("没有找到您想要的内容");
    label->setFont(UIFont::regular(12));
    label->setTextColor(UIColor::colorWithRedi(153, 153, 153));
    return label;
}

}  // namespace

// The order matters: dic has to exist before a search adds its keys, and loadTopView() has to run
// before the table is placed, because the table's top is read from the search bar's frame. The bar
// covers 64 to 108, so the table begins at 109 and takes the rest of the screen height.
void QHMyCollectSearchController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("我的收藏搜索");
    dic = currentUser()->mustParameters();
    loadTopView();
    const auto screen = ui::Screen::size();
    const double top = searchView->frame().maxY() + 1;
    tableView = std::make_shared<ui::TableView>(ui::Rect{10, top, screen.width - 20, screen.height - top}, ui::TableViewStyle::Grouped);
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView->setBackgroundColor(ui::Color::clear());
    tableView->setShowsVerticalScrollIndicator(false);
    auto self = std::static_pointer_cast<QHMyCollectSearchController>(shared_from_this());
    tableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    view()->addSubview(tableView);
}

// Attaches the delegate again after viewWillDisappear() has cleared it. Without this, a return
// from a pushed screen would leave the table with no row taps, heights or headers from this page.
void QHMyCollectSearchController::viewWillAppear(bool animated) {
    QHBaseViewController::viewWillAppear(animated);
    if (tableView) tableView->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(
        std::static_pointer_cast<QHMyCollectSearchController>(shared_from_this())));
}

// Detaches only the delegate, so the table stops calling this page for taps and scrolling while it
// is off screen. The data source stays set.
void QHMyCollectSearchController::viewWillDisappear(bool animated) {
    QHBaseViewController::viewWillDisappear(animated);
    if (tableView) tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>());
}

// Lays out the bar from the screen width: at 320 points the field spans 10 to 250 and the button
// 260 to 310, which keeps a gap of 10 between them. It uses shared_from_this(), so the page must
// already be owned by a shared_ptr and this can't be called from a constructor.
void QHMyCollectSearchController::loadTopView() {
    const double w = ui::Screen::size().width;
    searchView = std::make_shared<ui::View>(ui::Rect{0, 64, w, 44});
    searchView->setBackgroundColor(ui::Color::white());
    searchTextField = std::make_shared<ui::TextField>(ui::Rect{10, 7, w - 80, 30});
    searchTextField->setPlaceholder("请输入关键字");
    searchTextField->setFont(UIFont::regular(14));
    searchTextField->setBackgroundColor(UIColor::colorWithRedi(245, 245, 245));
    searchTextField->setBorderWidth(0.5);
    searchTextField->setBorderColor(UIColor::colorWithRedi(229, 229, 229));
    searchTextField->setCornerRadius(5);
    auto magnifier = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 30, 30});
    magnifier->setImage(render::Image::named("common_searchTextFiled"));
    magnifier->setContentMode(ui::ContentMode::Center);
    searchTextField->setLeftView(magnifier);
    searchTextField->setLeftViewMode(ui::TextFieldViewMode::Always);
    searchTextField->clearButtonMode = ui::TextFieldViewMode::Always;
    searchTextField->returnKeyType = ui::ReturnKeyType::Search;
    auto self = std::static_pointer_cast<QHMyCollectSearchController>(shared_from_this());
    searchTextField->delegate = std::weak_ptr<ui::TextFieldDelegate>(self);
    searchView->addSubview(searchTextField);
    auto button = std::make_shared<ui::Button>(ui::Rect{w - 60, 7, 50, 30});
    button->setTitle("搜索");
    button->setTitleColor(ui::Color::white());
    button->titleLabel()->setFont(UIFont::regular(14));
    button->setBackgroundColor(UIColor::colorWithRedi(28, 137, 206));
    button->setCornerRadius(5);
    // The page owns the bar, the bar its button and the button this handler. A strong pointer in
    // the handler would close that ring and the page would never be freed.
    std::weak_ptr<QHMyCollectSearchController> weak = self;
    button->addTarget(
        [weak](ui::Control&) {
            if (auto page = weak.lock()) page->searchAction();
        },
        ui::TouchUpInside);
    searchView->addSubview(button);
    view()->addSubview(searchView);
}

// An empty keyword shows a hint and returns before the keyboard is closed, so the user can go on
// typing. A keyword equal to the last answered one closes the keyboard but sends nothing.
void QHMyCollectSearchController::searchAction() {
    const std::string keyword = searchTextField->text();
    if (!notEmpty(keyword)) {
        HdMsgBox::sharedInstance()->showHUDTextOnly("请输入关键字", 2, view());
        return;
    }
    view()->endEditing(true);
    // Only an answered keyword counts as searched: a failed search can be sent again.
    if (answeredKeyword_ == keyword) return;
    loadFavList(keyword);
}

// Writes the keyword into dic before sending, so from here on cells and moreClick() see the new
// keyword even while the reply is pending. Both callbacks hold the page weakly and do nothing if
// it has gone; otherwise they take down the loading HUD first.
void QHMyCollectSearchController::loadFavList(const std::string& keyword) {
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    dic["types"] = "mymrfavq,myfavq";
    dic["keyword"] = keyword;
    std::weak_ptr<QHMyCollectSearchController> weak = std::static_pointer_cast<QHMyCollectSearchController>(shared_from_this());
    track(HTTPManager::getSearch(
        dic,
        [weak, keyword](bool, const api::Message&, const Json& data) {
            auto page = weak.lock();
            if (!page) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(page->view());
            // Uses the captured copy, not the field, since the text may have changed during the
            // request. It is set before the data is examined, so an answer without results also
            // counts as answered.
            page->answeredKeyword_ = keyword;
            if (data.is_array() && !data.empty()) {
                // The reply is read by position: element 0 carries the articles and element 1 the
                // consultations, the same order as in "types". With a single element, consults is
                // a null Json instead of a read past the end.
                const Json reads = data.size() > 0 ? data[0] : Json();
                const Json consults = data.size() > 1 ? data[1] : Json();
                page->readArray = arrayValue(reads, "mymrfavq");
                // The count comes from its own field and is not derived from the array's size.
                // Headers and footers go by the counts, rows by the arrays.
                page->readCount = longValue(reads, "count");
                page->consultArray = arrayValue(consults, "myfavq");
                page->consultCount = longValue(consults, "count");
            }
            page->tableView->reloadData();
        },
        [weak](bool shown, const api::Message& message) {
            auto page = weak.lock();
            if (!page) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(page->view());
            // A refusal the server keeps silent about only ends the wait.
            if (shown) HdMsgBox::sharedInstance()->showHUDTextOnly(message, 2, page->view());
        }));
}

// The tag is the table section: 0 opens the search screen with searchType 1, 1 opens it with
// searchType 2, and other values are ignored. The keyword comes from dic, so the new screen
// repeats the search that was last sent, not text typed since.
void QHMyCollectSearchController::moreClick(int64_t tag) {
    if (tag != 0 && tag != 1) return;
    auto search = ui::ScreenRegistry::shared().make("QHReadSearchViewController");
    auto navigation = navigationController();
    if (!search || !navigation) return;
    setScreenValue(search, "searchType", tag == 0 ? 1 : 2);
    setScreenValue(search, "searchKeyWord", strValue(dic, "keyword", ""));
    search->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(search, true);
}

// For a_id "12" and user id "7" the result is the configured base followed by
// "weiyuedu_info/12/7". No slash is inserted after the base, so the setting must end with one. A
// missing or non-numeric id gives nullopt, and without a user id the address ends in a slash.
std::optional<std::string> QHMyCollectSearchController::articleAddress(const Json& record) {
    const std::string id = strValue(record, "a_id", "");
    // The id becomes a piece of the address: digits only.
    if (!allDigits(id)) return std::nullopt;
    return core::Settings::shared().string("api.mainBase") + "weiyuedu_info/" + id + "/" + currentUser()->userid.value_or("");
}

// Closes the keyboard here as well, because searchAction() leaves it open when the keyword is
// empty.
bool QHMyCollectSearchController::textFieldShouldReturn(ui::TextField&) {
    view()->endEditing(true);
    searchAction();
    return true;
}

void QHMyCollectSearchController::scrollViewWillBeginDragging(ui::ScrollView&) { view()->endEditing(true); }

// cellForRow() indexes the arrays without a range check and relies on these numbers, so a change
// to either array must be followed by reloadData().
int64_t QHMyCollectSearchController::numberOfRows(ui::TableView&, int64_t section) {
    return int64_t(section == 0 ? readArray.size() : consultArray.size());
}

ui::TableViewCellPtr QHMyCollectSearchController::cellForRow(ui::TableView& table, const ui::IndexPath& path) {
    const std::string keyword = strValue(dic, "keyword", "");
    if (path.section == 0) {
        auto cell = std::dynamic_pointer_cast<QHReadSearchCommonCell>(table.dequeueReusableCell("QHReadSearchCommonCell"));
        if (!cell) cell = std::make_shared<QHReadSearchCommonCell>(ui::TableViewCellStyle::Default, "QHReadSearchCommonCell");
        // A reused cell still holds its previous record, so the record and keyword are set before
        // updateData() fills the cell from them.
        cell->dict = readArray[path.row];
        cell->keyword = keyword;
        cell->updateData();
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<QHClientConsultSearchCell>(table.dequeueReusableCell("QHClientConsultSearchCell"));
    if (!cell) cell = std::make_shared<QHClientConsultSearchCell>(ui::TableViewCellStyle::Default, "QHClientConsultSearchCell");
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->dictionary = consultArray[path.row];
    cell->keyword = keyword;
    cell->updateData();
    return cell;
}

// Article rows share one fixed height, while a consultation's height is computed from its record.
// That lookup is why the row is checked against the array here; a row outside it gets height 0.
double QHMyCollectSearchController::heightForRow(ui::TableView&, const ui::IndexPath& path) {
    if (path.section == 0) return QHReadSearchCommonCell::cellForHeight();
    if (path.row < 0 || size_t(path.row) >= consultArray.size()) return 0;
    return QHClientConsultSearchCell::cellForHeight(consultArray[path.row]);
}

// Must agree with viewForHeader(). With 3 articles and no consultations, section 0 needs 90: the
// notice ends at 45 and the strip runs from 55 to 90. In its other cases one element ending at 45
// is enough.
double QHMyCollectSearchController::heightForHeader(ui::TableView&, int64_t section) {
    if (section == 0) return readCount >= 1 && consultCount == 0 ? 90 : 45;
    return consultCount > 0 ? 45 : 0.01;
}

// Section 1 has a strip or a practically invisible view. Section 0 depends on both counts: strip
// alone when both are positive, notice above strip when only articles were counted, notice alone
// when there are no articles.
ui::ViewPtr QHMyCollectSearchController::viewForHeader(ui::TableView& table, int64_t section) {
    const double w = table.frame().width;
    if (section == 1) {
        if (consultCount <= 0) return std::make_shared<ui::View>(ui::Rect{0, 0, w, 0.01});
        auto header = std::make_shared<ui::View>(ui::Rect{0, 0, w, 45});
        header->addSubview(strip(w, 10, "common_round_up", "收藏内有" + std::to_string(consultCount) + "条相关客户咨询"));
        return header;
    }
    const std::string counted = "收藏内有" + std::to_string(readCount) + "条相关微阅读";
    if (readCount >= 1 && consultCount > 0) {
        auto header = std::make_shared<ui::View>(ui::Rect{0, 0, w, 45});
        header->addSubview(strip(w, 10, "common_round_up", counted));
        return header;
    }
    if (readCount >= 1) {
        auto header = std::make_shared<ui::View>(ui::Rect{0, 0, w, 90});
        header->addSubview(notFound(w));
        header->addSubview(strip(w, 55, "common_round_up", counted));
        return header;
    }
    auto header = std::make_shared<ui::View>(ui::Rect{0, 0, w, 45});
    header->addSubview(notFound(w));
    return header;
}

// The "view all" footer appears from a count of 4: 3 gives 0.01, 4 gives 45. viewForFooter() tests
// the same limit, and the two must be changed together.
double QHMyCollectSearchController::heightForFooter(ui::TableView&, int64_t section) {
    return (section == 0 ? readCount : consultCount) >= 4 ? 45 : 0.01;
}

ui::ViewPtr QHMyCollectSearchController::viewForFooter(ui::TableView& table, int64_t section) {
    const double w = table.frame().width;
    if ((section == 0 ? readCount : consultCount) < 4) return std::make_shared<ui::View>(ui::Rect{0, 0, w, 0.01});
    auto footer = std::make_shared<ui::View>(ui::Rect{0, 0, w, 45});
    footer->addSubview(strip(w, 0, "common_round_down", "查看全部相关内容"));
    // The button has no title or background of its own; it lies over the strip and makes its text
    // tappable.
    auto button = std::make_shared<ui::Button>(ui::Rect{10, 0, w - 20, 34});
    button->setTag(section);
    std::weak_ptr<QHMyCollectSearchController> weak = std::static_pointer_cast<QHMyCollectSearchController>(shared_from_this());
    button->addTarget(
        [weak, section](ui::Control&) {
            if (auto page = weak.lock()) page->moreClick(section);
        },
        ui::TouchUpInside);
    footer->addSubview(button);
    return footer;
}

// The row is deselected first, so the highlight goes away even when nothing can be opened. A row
// outside its array leaves next null and ends without navigation.
void QHMyCollectSearchController::didSelectRow(ui::TableView& table, const ui::IndexPath& path) {
    table.deselectRow(path, false);
    auto navigation = navigationController();
    if (!navigation) return;
    ui::ViewControllerPtr next;
    if (path.section == 0 && path.row >= 0 && size_t(path.row) < readArray.size()) {
        const Json record = readArray[path.row];
        // The address is settled before the reader screen is created, so a record without a usable
        // id opens nothing.
        auto address = articleAddress(record);
        if (!address) return;
        next = ui::ScreenRegistry::shared().make("QHReadWebViewController");
        if (!next) return;
        setScreenValue(next, "url", *address);
        setScreenValue(next, "id_", longValue(record, "a_id"));
        setScreenValue(next, "dict", record);
    } else if (path.section == 1 && path.row >= 0 && size_t(path.row) < consultArray.size()) {
        next = ui::ScreenRegistry::shared().make("QHClientConsultDetailViewController");
        if (!next) return;
        setScreenValue(next, "qid", longValue(consultArray[path.row], "q_id"));
    }
    if (!next) return;
    next->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(next, true);
}

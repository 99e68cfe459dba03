/*
 * Shows a ranked list of peers in a table, under a strip with a heading and a button. The first
 * request goes out while the page loads, and a pull at either end of the table sends it again;
 * each successful answer replaces the records whole and reloads the table. The table then asks for
 * rows by position, and each cell gets its record and turns it into pictures and texts. The
 * callbacks hold the page weakly and, on success and failure alike, mark it as answered and stop
 * the refresh controls.
 */
#include "rewards/QHOtherRankingViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/QHHelper.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PendingContent.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"
#include "web/WebPageSupport.h"

namespace {

// Under the ranking page's bar (64) and its segment row (30).
constexpr double kContentTop = 94;
// The table begins where this row ends, at 94 + 30 = 124.
constexpr double kHeaderRowHeight = 30;
// Taken from the bottom of the 120-point row, so the avatar and the names have the upper 80 to
// themselves.
constexpr double kStripHeight = 40;

ui::Color grey153() { return UIColor::colorWithRedi(153, 153, 153); }

}  // namespace

// ---- The peers' list.

void QHOtherRankingViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    // The ranking page's bar covers this page's own.
    if (navView) navView->setHidden(true);
    dataArray = Json::array();
    const auto screen = ui::Screen::size();

    auto header = std::make_shared<ui::View>(ui::Rect{0, kContentTop, screen.width, kHeaderRowHeight});
    header->setBackgroundColor(ui::Color::clear());
    auto top = std::make_shared<ui::Label>(ui::Rect{10, 0, 60, kHeaderRowHeight});
    top->setText("TOP 10");
    top->setTextColor(ui::Color::black());
    top->setFont(UIFont::regular(15));
    top->setTextAlignment(ui::TextAlignment::Left);
    header->addSubview(top);
    // The 160 is the button's width of 150 plus a right margin of 10. Its height of 20 sits
    // centred in the 30-point row, and the corner radius of 10 is half of it.
    whyBtn = std::make_shared<ui::Button>(ui::Rect{screen.width - 160, 5, 150, 20});
    whyBtn->setBackgroundColor(UIColor::orange());
    whyBtn->setTitle("为什么我没有上榜?");
    whyBtn->setTitleColor(ui::Color::white());
    whyBtn->titleLabel()->setFont(UIFont::regular(15));
    whyBtn->setCornerRadius(10);
    std::weak_ptr<QHOtherRankingViewController> weak =
        std::static_pointer_cast<QHOtherRankingViewController>(shared_from_this());
    // The page owns the button and the button owns this closure, so a strong pointer here would
    // form a cycle and the page would never be freed.
    whyBtn->addTarget(
        [weak](ui::Control&) {
            if (auto page = weak.lock()) page->whyBtnClick();
        },
        ui::TouchUpInside);
    header->addSubview(whyBtn);
    view()->addSubview(header);

    const double tableTop = kContentTop + kHeaderRowHeight;
    table = std::make_shared<ui::TableView>(ui::Rect{0, tableTop, screen.width, screen.height - tableTop},
                                            ui::TableViewStyle::Plain);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(ui::Color::clear());
    auto self = std::static_pointer_cast<QHOtherRankingViewController>(shared_from_this());
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    view()->addSubview(table);

    // One request feeds this page, so one flag is enough. It is never set back to false, so a
    // later pull doesn't make the page pending again.
    ui::PendingContent::add(shared_from_this(), [weak] {
        auto page = weak.lock();
        return !page || page->answered_;
    });
    // This first request leaves before the refresh controls are attached, which is why
    // endRefreshing checks each of them for null.
    loadTableData();
    table->setRefreshHeader(ui::RefreshHeader::animatedPicture([weak] {
        if (auto page = weak.lock()) page->loadNewTableData();
    }));
    table->setRefreshFooter(ui::RefreshFooter::make([weak] {
        if (auto page = weak.lock()) page->loadMoreTableData();
    }));
}

// Serves the first load and both pulls.
void QHOtherRankingViewController::loadTableData() {
    // The list has no pages: every pull asks for the whole list again.
    Json parameters = currentUser()->mustParameters();
    parameters["action"] = "list";
    // Put up before the request leaves, so that even a quick answer finds it there to take down.
    HdMsgBox::sharedInstance()->showHUDLoadingWithText("正在加载", view());
    std::weak_ptr<QHOtherRankingViewController> weak =
        std::static_pointer_cast<QHOtherRankingViewController>(shared_from_this());
    track(HTTPManager::exhibition_industry(
        parameters,
        [weak](bool, const api::Message&, const Json& data) {
            auto page = weak.lock();
            if (!page) return;
            page->answered_ = true;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(page->view());
            // Must end up an array: numberOfRows takes its size and cellForRow indexes it by
            // number. An object with three keys would otherwise count as three rows and then throw
            // when indexed by position.
            page->dataArray = data.is_array() ? data : Json::array();
            page->table->reloadData();
            page->endRefreshing();
        },
        [weak](bool shown, const api::Message& message) {
            auto page = weak.lock();
            if (!page) return;
            // A failure counts as an answer too, or the page would stay pending after a failed
            // first load.
            page->answered_ = true;
            page->endRefreshing();
            // The records shown stay.
            if (shown) page->showHttpRequestFailMessage(message);
            else HdMsgBox::sharedInstance()->hideAllHUDsInView(page->view());
        }));
}

// Ends both controls, since the callbacks don't know whether the top pull, the bottom pull or the
// first load sent the request.
void QHOtherRankingViewController::endRefreshing() {
    if (auto header = table->refreshHeader()) header->endRefreshing();
    if (auto footer = table->refreshFooter()) footer->endRefreshing();
}

void QHOtherRankingViewController::whyBtnClick() { QHHelper::pushWhyNotMeVCWithNavigation(navigationController()); }

ui::TableViewCellPtr QHOtherRankingViewController::cellForRow(ui::TableView& tableView, const ui::IndexPath& path) {
    // The cast gives null both when there is no cell to reuse and when the cell is of another
    // type; a new one is built in either case.
    auto cell = std::dynamic_pointer_cast<QHOtherRankingCell>(tableView.dequeueReusableCell(QHOtherRankingCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<QHOtherRankingCell>();
    // A row outside the list gets an empty object, so updateData still has something to read. With
    // ten records, rows 0 to 9 get theirs and row 10 gets the empty one. The record must be set
    // before updateData, which reads nothing else but the position.
    cell->dict = path.row >= 0 && size_t(path.row) < dataArray.size() ? dataArray[size_t(path.row)] : Json::object();
    cell->updateData(path);
    return cell;
}

// The same for each row, because the cell places its views once for this fixed height.
double QHOtherRankingViewController::heightForRow(ui::TableView&, const ui::IndexPath&) {
    return QHOtherRankingCell::cellForHeight();
}

// Takes the selection off again at once; a tap on a row opens nothing.
void QHOtherRankingViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& path) {
    tableView.deselectRow(path, true);
}

// ---- A peer's row.

QHOtherRankingCell::QHOtherRankingCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    // Views are created and placed only here, measured against the screen's width; updateData
    // changes their contents and not their frames, so a reused cell needs no new layout.
    const double width = ui::Screen::size().width;
    setBackgroundColor(ui::Color::white());
    contentView()->setBackgroundColor(ui::Color::white());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);

    // The first badge's size sets the frame for all positions, and the avatar and text columns
    // follow from it. With a badge 20 wide, the avatar would start at 35 and the texts at 90.
    const ui::Size badge = ui::imageSize(render::Image::named("mine_rank_1"));
    rankImg = std::make_shared<ui::ImageView>(ui::Rect{10, 25, badge.width, badge.height});
    contentView()->addSubview(rankImg);
    const double avatarX = 10 + badge.width + 5;
    avatarImg = std::make_shared<ui::ImageView>(ui::Rect{avatarX, 15, 50, 50});
    avatarImg->setCornerRadius(25);
    avatarImg->setClipsToBounds(true);
    contentView()->addSubview(avatarImg);
    const double textX = avatarX + 50 + 5;
    nameLabel = std::make_shared<ui::Label>(ui::Rect{textX, 15, 100, 30});
    nameLabel->setTextColor(ui::Color::black());
    nameLabel->setFont(UIFont::regular(16));
    contentView()->addSubview(nameLabel);
    // Level 0's icon likewise sizes the frame for all levels, with its right edge 10 from the
    // row's.
    const ui::Size level = ui::imageSize(render::Image::named("home_userLevel_0"));
    levelImg = std::make_shared<ui::ImageView>(ui::Rect{width - 10 - level.width, 20, level.width, level.height});
    contentView()->addSubview(levelImg);
    companyLabel = std::make_shared<ui::Label>(ui::Rect{textX, 45, width - 10 - textX, 20});
    companyLabel->setTextColor(grey153());
    companyLabel->setFont(UIFont::regular(13));
    contentView()->addSubview(companyLabel);

    auto strip = std::make_shared<ui::View>(ui::Rect{0, cellForHeight() - kStripHeight, width, kStripHeight});
    strip->setBackgroundColor(UIColor::colorWithRedi(243, 243, 243));
    const double countWidth = (width - 20) / 3;
    // Pointers to the three members let one loop create and assign them. Their order here is their
    // order from left to right, and updateData writes its captions by the same numbers.
    std::shared_ptr<ui::Label>* counts[] = {&countLabel1, &countLabel2, &countLabel3};
    for (int i = 0; i < 3; ++i) {
        auto label = std::make_shared<ui::Label>(ui::Rect{10 + (countWidth + 10) * i, 0, countWidth, kStripHeight});
        label->setTextColor(grey153());
        label->setFont(UIFont::regular(12));
        strip->addSubview(label);
        *counts[i] = label;
    }
    // Draws the divider between rows inside the strip's last half point, since the table's own
    // separators are turned off.
    auto line = std::make_shared<ui::View>(ui::Rect{0, kStripHeight - 0.5, width, 0.5});
    line->setBackgroundColor(UIColor::colorWithRedi(203, 203, 203));
    strip->addSubview(line);
    contentView()->addSubview(strip);
}

// An empty name tells the caller to show no icon: 2 gives "home_userLevel_2", while 4 and -1 give
// nothing.
std::string QHOtherRankingCell::levelImageName(int64_t level) {
    if (level < 0 || level > 3) return {};
    return "home_userLevel_" + std::to_string(level);
}

// Has to set every picture and text on each call, even to nothing, because a reused cell still
// holds those of the row it showed before.
void QHOtherRankingCell::updateData(const ui::IndexPath& indexPath) {
    // A position without a badge picture shows none.
    rankImg->setImage(render::Image::named("mine_rank_" + std::to_string(indexPath.row + 1)));
    avatarImg->setImageWithURL(strValue(dict, "avatar", ""), render::Image::named("common_default_person"));
    nameLabel->setText(strValue(dict, "realname", ""));
    // A level the server left out reads as 0, as in its other records; only a number outside 0
    // to 3 has no icon.
    const std::string level = levelImageName(longValue(dict, "userlevel"));
    // The null is set on purpose: skipping the call would leave the previous row's icon on a
    // reused cell.
    levelImg->setImage(level.empty() ? nullptr : render::Image::named(level));
    companyLabel->setText(strValue(dict, "company", ""));
    // A count the server left out shows no figure rather than a made-up one.
    countLabel1->setText("名片曝光数 " + strValue(dict, "exposurecount", ""));
    countLabel2->setText("客户追答数 " + strValue(dict, "qa_count", ""));
    countLabel3->setText("微站访问量 " + strValue(dict, "accesscount", ""));
}

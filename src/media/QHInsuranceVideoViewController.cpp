/*
 * Shows a paged list of video cards and opens the server page of the one tapped. The paging, the
 * table and the request callbacks come from RecordListScreen; this code supplies the request, the
 * card, its height and the reaction to a tap. A record goes through recordCell into a card, and
 * through didSelectRecord into the web page screen, together with the address built by
 * videoAddress. Cards are reused, so updateData has to write again whatever depends on the record.
 */
#include "media/QHInsuranceVideoViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/JsonData.h"
#include "media/MediaCommon.h"
#include "media/QHInsuranceVideoWebViewController.h"
#include "platform/core/Settings.h"
#include "platform/net/HttpClient.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

// ---- The card

QHInsuranceVideoCell::QHInsuranceVideoCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    const double width = ui::Screen::size().width;
    const double height = cellForHeight();
    setFrame({0, 0, width, height});
    setBackgroundColor(ui::Color::clear());
    const ui::Color lineGrey = ui::Color::gray(153.0 / 255);

    // The white part leaves 5 points clear above and below, so neighbouring cards stand 10 apart.
    // Of the 250 points it takes 240, which the count row at 202 with its height of 38 fills
    // exactly; a change of cellForHeight has to be matched in the fixed offsets below.
    bgView = std::make_shared<ui::View>(ui::Rect{0, 5, width, height - 10});
    bgView->setBackgroundColor(ui::Color::white());
    contentView()->addSubview(bgView);

    titleLabel = std::make_shared<ui::Label>(ui::Rect{10, 0, width - 20, 30});
    titleLabel->setFont(UIFont::regular(12));
    titleLabel->setTextColor(ui::Color::black());
    bgView->addSubview(titleLabel);

    iconImg = std::make_shared<ui::ImageView>(ui::Rect{10, 30, width - 20, 170});
    iconImg->setClipsToBounds(true);
    bgView->addSubview(iconImg);

    startImg = std::make_shared<ui::ImageView>(render::Image::named("toolBox_video_button"));
    const auto mark = startImg->frame();
    // The mark keeps the size of its image and is centred over the picture by hand: a mark 50 wide
    // on a picture 355 wide that starts at 10 gets x = 10 + (355 - 50) / 2 = 162.5.
    startImg->setFrame({iconImg->frame().x + (iconImg->frame().width - mark.width) / 2,
                        iconImg->frame().y + (iconImg->frame().height - mark.height) / 2, mark.width, mark.height});
    bgView->addSubview(startImg);

    auto line = std::make_shared<ui::View>(ui::Rect{0, 202, width, 0.5});
    line->setBackgroundColor(lineGrey);
    bgView->addSubview(line);

    const ui::Color countGrey = ui::Color::gray(103.0 / 255);
    auto makeCount = [&](int i, const ui::Color& colour) {
        auto button = std::make_shared<ui::Button>(ui::Rect{i * width / 3, 202, width / 3, 38});
        button->setBackgroundColor(ui::Color::clear());
        button->titleLabel()->setFont(UIFont::regular(13));
        button->setTitleColor(colour);
        bgView->addSubview(button);
        return button;
    };
    goodBtn = makeCount(0, UIColor::colorWithHexString("f8655a"));
    badBtn = makeCount(1, countGrey);
    shareBtn = makeCount(2, countGrey);
    for (int i = 1; i <= 2; ++i) {
        auto separator = std::make_shared<ui::View>(ui::Rect{i * width / 3, 207.5, 0.5, 28});
        separator->setBackgroundColor(lineGrey);
        bgView->addSubview(separator);
    }
}

void QHInsuranceVideoCell::updateData() {
    titleLabel->setText(strValue(dict, "a_title", ""));
    const std::string picture = strValue(dict, "a_image", "");
    // A reused card still holds the previous row's picture, so a record without one has to clear
    // it.
    if (picture.empty()) iconImg->setImage(nullptr);
    else iconImg->setImageWithURL(picture);
    goodBtn->setImage(render::Image::named("toolBox_video_good"));
    goodBtn->setTitle("  " + strValue(dict, "like_num", ""));
    badBtn->setImage(render::Image::named("toolBox_video_bad"));
    badBtn->setTitle("  " + strValue(dict, "unlike_num", ""));
    shareBtn->setImage(render::Image::named("toolBox_video_share"));
    shareBtn->setTitle("  " + strValue(dict, "share_num", ""));
}

// ---- The list

std::string QHInsuranceVideoViewController::videoAddress(const Json& record) {
    // The base must bring its own trailing slash, as none is added here: id 12 and user 7 give the
    // base followed by "weiyuedu_info/12/7". A user without an id leaves the last part empty.
    const std::string base = core::Settings::shared().string("api.mainBase");
    const std::string user = currentUser()->userid.value_or("");
    return base + "weiyuedu_info/" + net::percentEncode(strValue(record, "a_id", "")) + "/" + net::percentEncode(user);
}

void QHInsuranceVideoViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("保险视频");
    const auto screen = ui::Screen::size();
    Options options;
    // The footer stays whatever a page brings; no row stands for an empty list.
    options.paging.hidesFooterWhenShort = false;
    options.emptyRow = false;
    // The table keeps the animated pull-down header it comes with.
    buildTable({0, 64, screen.width, screen.height - 64}, options);
    table->setTableFooterView(nullptr);
    // requestPage sends this dictionary, so it is filled before the first load starts.
    dictionary = mustParameters();
    loadNewTableData();
}

void QHInsuranceVideoViewController::requestPage(int64_t page) {
    dictionary["page"] = page;
    track(HTTPManager::video_list(dictionary, pageArrivedBlock(), pageFailedBlock()));
}

ui::TableViewCellPtr QHInsuranceVideoViewController::recordCell(ui::TableView& tableView, const Json& record) {
    // The cast gives null when the queue has no card, and a new one is then made under its default
    // identifier, the same "Cell" asked for here; under another identifier it would not be found
    // again for reuse.
    auto cell = std::dynamic_pointer_cast<QHInsuranceVideoCell>(tableView.dequeueReusableCell("Cell"));
    if (!cell) cell = std::make_shared<QHInsuranceVideoCell>();
    cell->setDict(record);
    cell->updateData();
    return cell;
}

double QHInsuranceVideoViewController::recordHeight(const Json&) { return QHInsuranceVideoCell::cellForHeight(); }

void QHInsuranceVideoViewController::didSelectRecord(const Json& record) {
    if (!record.is_object()) return;
    auto nav = navigationController();
    if (!nav) return;
    auto page = std::make_shared<QHInsuranceVideoWebViewController>();
    // The page reads both values in its viewDidLoad, so they are set before the push.
    page->dict = record;
    page->url = videoAddress(record);
    page->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(page, true);
}

/*
 * Two instances of one list class, told apart by their type, are paged under a title strip by the
 * outer screen. In a list, requestPage picks the request by type and hands the answer to the
 * paging base's blocks; itemsDidChange then splits the collected items into the posts, which
 * become the rows, and the advertisement, which the table header shows. The type has to be set
 * before the list's view loads, because both the first request and the cache file depend on it. A
 * published post reaches the lists through a notification, not through the outer screen.
 */
#include "consult/QHAgentoneViewController.h"

#include <nlohmann/json.hpp>

#include "consult/ConsultRowParts.h"
#include "consult/ConsultTitleStrip.h"
#include "consult/QHAgentoneCell.h"
#include "foundation/JsonData.h"
#include "platform/render/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "web/WebPageSupport.h"

namespace {
constexpr double kBarHeight = 64;
constexpr const char* kCellIdentifier = "QHAgentoneCell";
constexpr const char* kCreatePostNotification = "NSNotification_Peers_CreatePost";

// Posts and advertisements come mixed in one item list; this test separates them.
bool isAdvertisement(const Json& item) { return intValue(item, "type") == 1; }
}  // namespace

// ---- QHAgentoneListViewController

void QHAgentoneListViewController::setScreenValue(const std::string& key, const Json& value) {
    // A value that can't be converted falls back to 0, the hot list.
    if (key == "type") type = json_convert::toInt32(value).value_or(0);
}

// Each type has its own file, so the two lists don't overwrite each other's first page.
std::filesystem::path QHAgentoneListViewController::cacheFilePath() const {
    return consult::userDocument(type == 0 ? "Cache_AgentoneHotList.plist" : "Cache_Agentone.plist");
}

void QHAgentoneListViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    navView->setHidden(true);
    const auto screen = ui::Screen::size();
    // An empty first page keeps the posts, the advertisement and the kept page; the
    // advertisement counts towards a full page.
    PagedList::Options options;
    options.keepsRecordsOnEmptyFirstPage = true;
    // The height leaves out the 64-point bar and 40 more points above the list.
    buildTable({0, 0, screen.width, screen.height - kBarHeight - 40}, options, ui::TableViewStyle::Grouped);
    std::weak_ptr<QHAgentoneListViewController> weak =
        std::static_pointer_cast<QHAgentoneListViewController>(shared_from_this());
    // The block holds the list weakly, so the registration doesn't keep a closed list alive.
    // Registering happens when the view loads: a list not yet shown misses the notification, but
    // its own first load comes later anyway.
    createPostObserver_ = core::NotificationCenter::defaultCenter().addObserver(
        kCreatePostNotification, [weak](const core::Notification&) {
            if (auto list = weak.lock()) list->createPostSucceed();
        });
    // Comes last, when the table that shows the result has been built.
    beginFirstLoad();
}

void QHAgentoneListViewController::createPostSucceed() { loadNewTableData(); }

// Rebuilds both members from the full item list, so calling it again doesn't double the posts. If
// several advertisements are present, the last one wins; if there is none, dataDic_ ends as an
// empty object.
void QHAgentoneListViewController::itemsDidChange() {
    posts_ = Json::array();
    dataDic_ = Json::object();
    for (const auto& item : items()) {
        if (isAdvertisement(item))
            dataDic_ = item;
        else
            posts_.push_back(item);
    }
}

// Both requests take the same parameters and report to the same blocks; only the endpoint differs.
void QHAgentoneListViewController::requestPage(int64_t page) {
    const Json parameters = pageParameters(currentUser()->mustParameters(), page);
    const auto done = pageArrivedBlock();
    const auto fail = pageFailedBlock();
    if (type == 0)
        track(HTTPManager::v6_hot_agent_arrondi(parameters, done, fail));
    else
        track(HTTPManager::v6_city_wide_list(parameters, done, fail));
}

ui::TableViewCellPtr QHAgentoneListViewController::recordCell(ui::TableView& tableView, const Json& record) {
    auto cell = std::dynamic_pointer_cast<QHAgentoneCell>(tableView.dequeueReusableCell(kCellIdentifier));
    if (!cell) cell = std::make_shared<QHAgentoneCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->updateData(record);
    return cell;
}

// Has to measure the same record that recordCell fills, or text and row height would disagree.
double QHAgentoneListViewController::recordHeight(const Json& record) { return QHAgentoneCell::cellForHeight(record); }

void QHAgentoneListViewController::didSelectRecord(const Json& record) {
    consult::pushScreen(*this, "QHMyPeersDetailViewController", {{"id_", longValue(record, "ri_id")}});
}

double QHAgentoneListViewController::heightForHeader(ui::TableView&, int64_t) { return kHeaderHeight; }

double QHAgentoneListViewController::heightForFooter(ui::TableView&, int64_t) { return 0.01; }

// Built anew on each call from the current dataDic_. The white band is 110 high (10 + 90 + 10
// around the picture), which leaves 10 clear points of the 120-point header above the first post.
// Without an advertisement the address is empty and "read_default" stands in.
ui::ViewPtr QHAgentoneListViewController::viewForHeader(ui::TableView&, int64_t) {
    const double width = ui::Screen::size().width;
    auto container = std::make_shared<ui::View>(ui::Rect{0, 0, width, kHeaderHeight});
    container->setBackgroundColor(ui::Color::clear());
    auto band = std::make_shared<ui::View>(ui::Rect{0, 0, width, 110});
    band->setBackgroundColor(ui::Color::white());
    container->addSubview(band);
    auto picture = std::make_shared<ui::ImageView>(ui::Rect{10, 10, width - 20, 90});
    picture->setImageWithURL(strValue(dataDic_, "ad_src").value_or(""), render::Image::named("read_default"));
    picture->setUserInteractionEnabled(true);
    band->addSubview(picture);
    // A clear button over the whole picture takes the tap. It is the picture's subview, so the
    // picture itself has to accept touches.
    auto button = std::make_shared<ui::Button>(picture->bounds());
    button->setBackgroundColor(ui::Color::clear());
    std::weak_ptr<QHAgentoneListViewController> weak =
        std::static_pointer_cast<QHAgentoneListViewController>(shared_from_this());
    button->addTarget(
        [weak](ui::Control&) {
            if (auto list = weak.lock()) list->imageBtnClick();
        },
        ui::TouchUpInside);
    picture->addSubview(button);
    return container;
}

void QHAgentoneListViewController::imageBtnClick() {
    // Logged before the check below, so taps on the placeholder picture are counted too.
    consult::logEvent("v6_dlrzq_click_gg", className());
    // Without an advertisement there is no page to open.
    if (!isAdvertisement(dataDic_)) return;
    consult::pushScreen(*this, "QHHomeAdWebViewController", {{"url", strValue(dataDic_, "ad_url").value_or("")}});
}

// ---- QHAgentoneViewController

void QHAgentoneViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("代理人专区");
    setNavigationBarRightButtonTitle("创建");
    auto strip = consult::addTitleStrip(*this, kBarHeight, titleArray, {0, "HOT", 38});
    topView = strip.view;
    underLineView = strip.mark;
    buttonArray = strip.buttons;

    // The order has to match titleArray: page 0 is the hot list, page 1 the latest.
    for (int32_t type : {0, 1}) {
        auto list = std::make_shared<QHAgentoneListViewController>();
        list->type = type;
        pageContent.push_back(list);
    }
    // Made after the loop, since it takes the finished page list.
    pager = consult::makeTitleStripPager(*this, strip, pageContent);
}

void QHAgentoneViewController::navigationBarRightButtonPressed(ui::Control*) {
    consult::pushScreen(*this, "QHCreatePostViewController");
}

#include "consult/QHAgentoneViewController.h"

#include <nlohmann/json.hpp>

#include "consult/ConsultRowParts.h"
#include "consult/QHAgentoneCell.h"
#include "foundation/JsonData.h"
#include "platform/render/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIColorAdditions.h"

namespace {
constexpr double kBarHeight = 64;
constexpr const char* kCellIdentifier = "QHAgentoneCell";
constexpr const char* kCreatePostNotification = "NSNotification_Peers_CreatePost";

bool isAdvertisement(const Json& item) { return intValue(item, "type") == 1; }
}  // namespace

// ---- QHAgentoneListViewController

void QHAgentoneListViewController::setScreenValue(const std::string& key, const Json& value) {
    if (key == "type") type = json_convert::toInt32(value).value_or(0);
}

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
    buildTable({0, 0, screen.width, screen.height - kBarHeight - 40}, options, ui::TableViewStyle::Grouped);
    std::weak_ptr<QHAgentoneListViewController> weak =
        std::static_pointer_cast<QHAgentoneListViewController>(shared_from_this());
    createPostObserver_ = core::NotificationCenter::defaultCenter().addObserver(
        kCreatePostNotification, [weak](const core::Notification&) {
            if (auto list = weak.lock()) list->createPostSucceed();
        });
    beginFirstLoad();
}

void QHAgentoneListViewController::createPostSucceed() { loadNewTableData(); }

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

void QHAgentoneListViewController::requestPage(int64_t page) {
    Json parameters = consult::currentUser()->mustParameters();
    if (!parameters.is_object()) parameters = Json::object();
    parameters["page"] = page;
    auto weak = weakScreen();
    auto done = [weak](bool, const api::Message&, const Json& data) {
        if (auto screen = weak.lock()) screen->pageArrived(data);
    };
    auto fail = [weak](bool shown, const api::Message& message) {
        if (auto screen = weak.lock()) screen->pageFailed(shown, message);
    };
    if (type == 0)
        HTTPManager::v6_hot_agent_arrondi(parameters, done, fail);
    else
        HTTPManager::v6_city_wide_list(parameters, done, fail);
}

ui::TableViewCellPtr QHAgentoneListViewController::recordCell(ui::TableView& tableView, const Json& record) {
    auto cell = std::dynamic_pointer_cast<QHAgentoneCell>(tableView.dequeueReusableCell(kCellIdentifier));
    if (!cell) cell = std::make_shared<QHAgentoneCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->updateData(record);
    return cell;
}

double QHAgentoneListViewController::recordHeight(const Json& record) { return QHAgentoneCell::cellForHeight(record); }

void QHAgentoneListViewController::didSelectRecord(const Json& record) {
    consult::pushScreen(*this, "QHMyPeersDetailViewController", {{"id_", longValue(record, "ri_id")}});
}

double QHAgentoneListViewController::heightForHeader(ui::TableView&, int64_t) { return kHeaderHeight; }

double QHAgentoneListViewController::heightForFooter(ui::TableView&, int64_t) { return 0.01; }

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
    const auto screen = ui::Screen::size();

    topView = std::make_shared<ui::View>(ui::Rect{0, kBarHeight, screen.width, kStripHeight});
    topView->setBackgroundColor(ui::Color::white());
    view()->addSubview(topView);
    auto divider = std::make_shared<ui::View>(ui::Rect{0, kStripHeight - 1, screen.width, 1});
    divider->setBackgroundColor(UIColor::grayf6());
    topView->addSubview(divider);
    const double width = topView->frame().width / double(titleArray.size());
    underLineView = std::make_shared<ui::View>(ui::Rect{0, kStripHeight - 1, width - 20, 1});
    underLineView->setBackgroundColor(UIColor::colorWithHexString("0088fb"));
    topView->addSubview(underLineView);

    for (size_t i = 0; i < titleArray.size(); ++i) {
        auto button = std::make_shared<ui::Button>(ui::Rect{width * double(i), 0, width, kStripHeight});
        button->setTitle(titleArray[i]);
        button->setBackgroundColor(ui::Color::clear());
        button->titleLabel()->setFont(consult::appFont(12));
        button->setTitleColor(UIColor::black95());
        button->setTitleColor(UIColor::colorWithHexString("0088fb"), ui::ControlStateSelected);
        if (i == 0) {
            auto badge = std::make_shared<ui::Label>(ui::Rect{width * 0.5 + 38, 14, 22, 12});
            badge->setBackgroundColor(UIColor::colorWithRGB(0xF6BB42));
            badge->setTextColor(ui::Color::white());
            badge->setFont(consult::appFont(8));
            badge->setTextAlignment(ui::TextAlignment::Center);
            badge->setText("HOT");
            badge->setCornerRadius(2);
            badge->setClipsToBounds(true);
            button->addSubview(badge);
        }
        topView->addSubview(button);
        buttonArray.push_back(button);
    }
    for (size_t k = 0; k + 1 < titleArray.size(); ++k) {
        auto separator = std::make_shared<ui::View>(ui::Rect{width * double(k + 1), 5, 1, 30});
        separator->setBackgroundColor(UIColor::grayf6());
        topView->addSubview(separator);
    }

    for (int32_t type : {0, 1}) {
        auto list = std::make_shared<QHAgentoneListViewController>();
        list->type = type;
        pageContent.push_back(list);
    }
    SwipePager::Options options;
    options.duration = 0.35;
    options.tagBase = kTagBase;
    options.swipeView = view();
    pager = SwipePager::make(*this, {0, kBarHeight + kStripHeight, screen.width, screen.height - kBarHeight - kStripHeight},
                             buttonArray, underLineView, pageContent, options);
}

void QHAgentoneViewController::navigationBarRightButtonPressed(ui::Control*) {
    consult::pushScreen(*this, "QHCreatePostViewController");
}

/*
 * Lays out a grid of tool tiles under a scrolling banner and opens the tool whose title was
 * tapped. The title text is the key throughout: it is written into a tagged label, read back on a
 * tap, checked against the tools that are open to anyone and then matched to a screen. The banner
 * is requested whenever the screen appears, and the answer decides whether the grid sits below the
 * banner or directly under the bar. The banner records are kept so that a tapped page can be
 * traced back to its web address.
 */
#include "shell/QHNewToolBoxViewController.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/AppDelegateBase.h"
#include "foundation/GlobalModel.h"
#include "foundation/QHHelper.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"
#include "web/QHHomeAdWebViewController.h"

namespace {

constexpr double kBarHeight = 64;
constexpr double kBannerMargin = 10;
constexpr double kBannerHeight = 75;
constexpr double kToolsBelowBanner = kBarHeight + kBannerMargin + kBannerHeight;  // 149
constexpr int kColumns = 4;
constexpr double kTileHeight = 90;
constexpr double kIconSize = 48;
constexpr double kIconTop = 12;
constexpr double kBannerDelay = 4;

// The tools that open without a user.
const char* const kOpenTools[] = {"资格证查询", "业内数据", "精英特训营"};

// Gives an empty string for a record that is not an object, a missing key or a value that is not a
// string, so odd server data cannot throw here.
std::string textAt(const Json& record, const char* key) {
    auto found = record.is_object() ? record.find(key) : record.end();
    if (found == record.end()) return "";
    if (found->is_string()) return found->get<std::string>();
    return "";
}

}  // namespace

// The order here is the order on screen, and the last entry gets the "new" badge. A title changed
// here must also change in openTool and, for an open tool, in kOpenTools, since all three are
// matched by text.
const std::vector<QHNewToolBoxViewController::Tool>& QHNewToolBoxViewController::tools() {
    static const std::vector<Tool> list{
        {"车险计算", "toolBox_cxjs"},  {"同行在线", "toolBox_thzx"},   {"制作计划书", "toolBox_zzjhs"},
        {"客户咨询", "toolBox_khzx"},  {"资格证查询", "toolBox_zgzcx"}, {"客户定制", "toolBox_khdz"},
        {"保险视频", "toolBox_bxsp"},  {"产品库", "toolBox_cpk"},      {"业内数据", "toolBox_ynsj"},
        {"精英特训营", "toolBox_jytxy"}, {"新版计划书", "toolBox_zzjhs"},
    };
    return list;
}

// A title that is not listed as open counts as needing a user, so a newly added tool is gated
// until it is put in that list. "业内数据" gives false, "车险计算" gives true.
bool QHNewToolBoxViewController::needsUser(const std::string& title) {
    return std::none_of(std::begin(kOpenTools), std::end(kOpenTools), [&](const char* open) { return title == open; });
}

// A tab's root screen has no way back; pushed (as a page opens it by name) it shows its back.
void QHNewToolBoxViewController::viewWillAppear(bool animated) {
    QHBaseViewController::viewWillAppear(animated);
    showBackOnlyWherePushed();
}

void QHNewToolBoxViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("工具箱");
    setNavigationBarLeftButtonHidden();
    const double screenWidth = ui::Screen::size().width;

    adView = AutoAdPageScrollView::make(
        ui::Rect{kBannerMargin, kBarHeight + kBannerMargin, screenWidth - 2 * kBannerMargin, kBannerHeight},
        AutoAdPageScrollView::kHorizontal);
    adView->autoScrollDelayTime = kBannerDelay;
    adView->delegate = std::dynamic_pointer_cast<AutoAdPageScrollViewDelegate>(shared_from_this());
    adView->shouldAutoShow(true);
    view()->addSubview(adView);

    const auto& list = tools();
    const double width = screenWidth / kColumns;
    // Integer division rounded up: 11 tiles give (11 + 3) / 4 = 3 rows, so the grid is 270 high
    // with one empty place at the end.
    const double rows = static_cast<double>((list.size() + kColumns - 1) / kColumns);
    toolsView = std::make_shared<ui::View>(ui::Rect{0, kToolsBelowBanner, screenWidth, rows * kTileHeight});
    toolsView->setBackgroundColor(ui::Color::white());
    std::weak_ptr<QHNewToolBoxViewController> weak =
        std::static_pointer_cast<QHNewToolBoxViewController>(shared_from_this());
    for (size_t i = 0; i < list.size(); ++i) {
        // Column from the remainder, row from the quotient: index 6 lands in column 2 of row 1, at
        // y 90.
        const double x = static_cast<double>(i % kColumns) * width;
        const double y = static_cast<double>(i / kColumns) * kTileHeight;
        auto tile = std::make_shared<ui::Button>(ui::Rect{x, y, width, kTileHeight});
        tile->setBackgroundColor(ui::Color::white());
        tile->setBorderWidth(0.5);
        tile->setBorderColor(UIColor::colorWithRedi(229, 229, 229));
        // The tile is held by the screen through toolsView, so the action takes a weak pointer to
        // avoid a cycle.
        tile->addTarget([weak](ui::Control& sender) {
            if (auto self = weak.lock()) self->toolButtonClick(static_cast<ui::Button&>(sender));
        }, ui::TouchUpInside);

        auto icon = std::make_shared<ui::ImageView>(ui::Rect{(width - kIconSize) / 2, kIconTop, kIconSize, kIconSize});
        icon->setImage(render::Image::named(list[i].icon));
        tile->addSubview(icon);
        if (i + 1 == list.size()) {
            auto badge = std::make_shared<ui::ImageView>(render::Image::named("common_new"));
            // Centres the 28-wide badge on the icon's right edge. With a tile 80 wide the icon
            // spans 16 to 64 and the badge starts at 64 - 14 = 50.
            badge->setFrame(ui::Rect{(width + kIconSize) / 2 - 14, kIconTop - 4, 28, 14});
            tile->addSubview(badge);
        }
        auto title = std::make_shared<ui::Label>(ui::Rect{0, kIconTop + kIconSize + 8, width, 14});
        title->setTextAlignment(ui::TextAlignment::Center);
        title->setFont(ui::Font::named(UIFont::kAppFontName, 12));
        title->setTextColor(UIColor::black95());
        // toolButtonClick finds the title through this tag; without it the tap does nothing.
        title->setTag(kTitleTag);
        title->setText(list[i].title);
        tile->addSubview(title);
        toolsView->addSubview(tile);
    }
    view()->addSubview(toolsView);
}

void QHNewToolBoxViewController::viewDidAppear(bool animated) {
    QHBaseViewController::viewDidAppear(animated);
    // Asking here rather than in viewDidLoad renews the banner on each return to the screen, and a
    // user who logged in meanwhile is then sent along.
    loadADData();
}

void QHNewToolBoxViewController::loadADData() {
    Json parameters = Json::object();
    if (auto user = currentUser(); user && user->userid) parameters = user->mustAskParameters();
    // Writing a string key into a JSON array or plain value throws, so anything but an object is
    // replaced before the keys below are added.
    if (!parameters.is_object()) parameters = Json::object();
    parameters["imgsize"] = 3;
    parameters["usertype"] = 1;
    parameters["istool"] = 1;
    std::weak_ptr<QHNewToolBoxViewController> weak =
        std::static_pointer_cast<QHNewToolBoxViewController>(shared_from_this());
    track(HTTPManager::rindex_adandactivity(
        parameters,
        [weak](bool, const api::Message&, const Json& data) {
            if (auto self = weak.lock()) self->showBanner(data);
        },
        [weak](bool, const api::Message&) {
            if (auto self = weak.lock()) self->moveTools(kBarHeight);
        }));
}

void QHNewToolBoxViewController::showBanner(const Json& list) {
    // An answer without records hides the banner and closes its gap. The old adArray stays, which
    // does no harm while the banner is hidden.
    if (!list.is_array() || list.empty()) {
        adView->setHidden(true);
        moveTools(kBarHeight);
        return;
    }
    adArray = list;
    std::vector<ui::ViewPtr> pictures;
    const double width = ui::Screen::size().width - 2 * kBannerMargin;
    for (const auto& record : adArray) {
        auto picture = std::make_shared<ui::ImageView>(ui::Rect{0, 0, width, kBannerHeight});
        const std::string address = textAt(record, "imgurl");
        // A record without a picture address still gets an empty page. Skipping it would shift the
        // page numbers against adArray, and didClickPage would open the wrong record.
        if (!address.empty()) picture->setImageWithURL(address);
        pictures.push_back(picture);
    }
    adView->setHidden(false);
    adView->setViewsArray(pictures);
    // An earlier empty or failed answer may have moved the grid up, so it is put back to y 149.
    moveTools(kToolsBelowBanner);
}

void QHNewToolBoxViewController::moveTools(double y) {
    // The grid exists only after viewDidLoad.
    if (!toolsView) return;
    auto frame = toolsView->frame();
    frame.y = y;
    toolsView->setFrame(frame);
}

void QHNewToolBoxViewController::didClickPage(AutoAdPageScrollView&, int64_t index) {
    // The sign is tested first because a negative index cast to size_t would become a huge number.
    if (index < 0 || static_cast<size_t>(index) >= adArray.size()) return;
    auto navigation = navigationController();
    if (!navigation) return;
    auto page = std::make_shared<QHHomeAdWebViewController>();
    page->url = textAt(adArray[static_cast<size_t>(index)], "weburl");
    page->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(page, true);
}

void QHNewToolBoxViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int64_t index) {
    // Any button other than cancel leads to the certification screen.
    if (index != alert.cancelButtonIndex()) QHHelper::pushCertificationVCWithNavigation(navigationController());
}

void QHNewToolBoxViewController::toolButtonClick(ui::Button& sender) {
    auto label = std::dynamic_pointer_cast<ui::Label>(sender.viewWithTag(kTitleTag));
    if (!label) return;
    const std::string title = label->text();
    auto user = currentUser();
    // The gate is here and not in openTool, so a caller that uses openTool directly has to check
    // the user itself. After the login screen the tool is not opened by itself; the tile must be
    // tapped again.
    if (needsUser(title) && !(user && user->isLogin())) {
        goToLogin();
        return;
    }
    openTool(title);
}

void QHNewToolBoxViewController::openTool(const std::string& title) {
    auto navigation = navigationController();
    static const std::pair<const char*, const char*> screens[] = {
        {"客户咨询", "QHClientConsultViewController"}, {"同行在线", "QHPeersOnlineViewController"},
        {"微站管理", "QHVemoManageViewController"},    {"资格证查询", "QHSearchRenZhengViewController"},
        {"客户定制", "QHCustomizationViewController"}, {"意见反馈", "QHFeedbackViewController"},
        {"新手入门", "QHNewhandViewController"},       {"保险视频", "QHInsuranceVideoViewController"},
        {"精英特训营", "QHEliteListWebViewController"}, {"新版计划书", "QHNewPlanViewController"},
    };
    // Tools that need nothing but a screen name are served from the table. The chain below holds
    // those with their own helper or a preparation step, and a title found in neither place opens
    // nothing.
    for (const auto& [name, screen] : screens) {
        if (title != name) continue;
        QHHelper::pushScreenNamed(screen, navigation);
        return;
    }
    if (title == "邀请好友") {
        QHHelper::pushInviteFriendVCWithnavigation(navigation);
    } else if (title == "车险计算") {
        // Set before the push so that the calculator finds the value already in place when it is
        // created.
        if (auto user = currentUser()) user->planSendType = 1;
        QHHelper::pushScreenNamed("QHCarInsuranceCalculationViewController", navigation);
    } else if (title == "制作计划书") {
        QHHelper::pushCreatePlanVCWithNavigation(navigation);
    } else if (title == "业内数据") {
        QHHelper::pushIndustryDataVCWithNavigation(navigation);
    } else if (title == "产品库") {
        QHHelper::pushProductLibraryVCWithNavigation(navigation);
    } else if (title == "客户关怀") {
        QHHelper::pushClientCareVCWithNavigation(navigation);
    }
}

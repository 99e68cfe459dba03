/*
 * Builds the home's views, starts the loads that fill them and serves the table from the arrays
 * those loads leave behind. viewDidLoad seeds the arrays from the file cache; loadTopView then
 * builds the title bar and table header, and loadTabelView creates the table and sends the
 * requests. An answer updates its array first and then redraws the part that shows it: a table
 * section, the banner or the ticker. The views must exist before the loads start, because the
 * callbacks use them without a null check. Callbacks hold the screen weakly, so a late answer for
 * a closed screen does nothing.
 */
#include "shell/QHHomeViewController.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/AutoAdPageScrollView.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/Unity.h"
#include "platform/audio/AudioStream.h"
#include "platform/core/AppHome.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Plist.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/ImageLoader.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PendingContent.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "shell/ChosenCompany.h"
#include "shell/AppDelegate.h"
#include "shell/QHCommonToolsCell.h"
#include "shell/QHProductLibraryCell.h"
#include "shell/UnreadMessageBadge.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

// The status bar's 20 points plus a 44-point row of buttons, so loadTopView finds the top of that
// row at 64 - 44 = 20.
constexpr double kTitleBarHeight = 64;
constexpr double kStatusBarHeight = 20;
constexpr double kTabBarHeight = 49;
constexpr double kSectionHeaderHeight = 44;
// Just above zero because a grouped table in UIKit reads a height of 0 as a request for its
// default gap.
constexpr double kNoHeight = 0.01;

ui::Color separatorColor() { return UIColor::colorWithRedi(229, 229, 229); }

// Chooses between the user's own request parameters and an empty object in the loads below, which
// is how they run without a user.
bool hasUserId(const GlobalModel& model) { return notEmpty(model.userid); }

// Turns null, an object or any other non-array into [], so that size(), row indexing and push_back
// further down work on a real array.
Json listOrEmpty(const Json& value) { return value.is_array() ? value : Json::array(); }

}  // namespace

QHHomeViewController::QHHomeViewController() = default;
QHHomeViewController::~QHHomeViewController() = default;

// Needs the screen to be owned by a shared_ptr already, so it can be called from viewDidLoad
// onwards but not from the constructor.
std::weak_ptr<QHHomeViewController> QHHomeViewController::weakSelf() {
    return std::static_pointer_cast<QHHomeViewController>(shared_from_this());
}

// The five bits add up to 1 + 2 + 4 + 8 + 16 = 31; with only the lessons outstanding the mask
// gives 15 and the answer is false. The picture count is that of the shared loader, so a picture
// requested by another screen also holds the result back.
bool QHHomeViewController::isContentDrawn() const {
    return (firstAnswers_ & kAllFirstLoads) == kAllFirstLoads && net::ImageLoader::shared().loadsInFlight() == 0;
}

bool QHHomeViewController::isFirstContentDrawn() const {
    // The products from the list cache count at once; without them, the first answer.
    return !hotProductArr.empty() || (firstAnswers_ & kHotLoad) != 0;
}

// ---- Building the screen

void QHHomeViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    // The base class's bar is hidden because loadTopView draws the home's own title bar in its
    // place.
    navView->setHidden(true);
    setTitleString("首页");

    // commonToolsButtonClick compares the tapped title with these exact strings, so a title
    // changed here must be changed there too or its button does nothing.
    favoriteArray = {"计划书", "保险产品", "同行交流", "个人微站", "热门视频", "精英训练营", "客户管理", "每日任务"};
    // These two keys are the ones loadHotProductData and loadWhatHappenData write after a
    // successful answer, so the last lists can stand in until new ones arrive.
    hotProductArr = listOrEmpty(Unity::cacheObjectForKey("hotProductList"));
    dataArray = listOrEmpty(Unity::cacheObjectForKey("happenedList"));
    adArray = Json::array();
    listenArray = Json::array();
    audioStreamList.clear();

    // Comes after the arrays are set, because this call also creates the table that reads them and
    // sends the requests that overwrite them.
    loadTopView();

    auto weak = weakSelf();
    // Both checks answer true once the screen is gone; otherwise a closed home would be waited for
    // without end.
    ui::PendingContent::add(
        shared_from_this(),
        [weak] {
            auto self = weak.lock();
            return !self || self->isContentDrawn();
        },
        [weak] {
            auto self = weak.lock();
            return !self || self->isFirstContentDrawn();
        });
    auto& center = core::NotificationCenter::defaultCenter();
    // Adapts a member function taking the notification's object into an observer block. The weak
    // pointer is locked on each delivery, so a registration does not keep the screen alive.
    auto on = [weak](void (QHHomeViewController::*method)(const Json&)) {
        return [weak, method](const core::Notification& note) {
            if (auto self = weak.lock()) ((*self).*method)(note.object);
        };
    };
    observers_.push_back(center.addObserver("NSNotification_Login_Success", on(&QHHomeViewController::loginSuccess)));
    observers_.push_back(center.addObserver("NSNotification_home_updatePushMessage", [weak](const core::Notification&) {
        if (auto self = weak.lock()) self->checkMessageIsHaveNORead();
    }));
    observers_.push_back(center.addObserver("NSNotification_home_updateADMessage", [weak](const core::Notification&) {
        if (auto self = weak.lock()) self->loadADData();
    }));
    // This is the way back for a company choice: updateCompanyInfo reads the stored company again
    // instead of taking it from the notification.
    observers_.push_back(center.addObserver("NSNotification_home_updateCompanyMessage", [weak](const core::Notification&) {
        if (auto self = weak.lock()) self->updateCompanyInfo();
    }));
    observers_.push_back(center.addObserver("NSNofification_Voice_Start", on(&QHHomeViewController::voiceStart)));
    observers_.push_back(center.addObserver("NSNofification_Voice_Start", on(&QHHomeViewController::voiceEnd)));

    loadWelcomeImages();
    showRealNameAlertIfNeeded();
}

void QHHomeViewController::viewDidAppear(bool animated) {
    QHBaseViewController::viewDidAppear(animated);
    // Counts again on each appearance, since messages may have been read or have arrived while
    // another screen was in front. Without a user id the badge is left as it was.
    if (currentUser()->userid) checkMessageIsHaveNORead();
}

void QHHomeViewController::loadTopView() {
    const double width = ui::Screen::size().width;
    auto weak = weakSelf();
    // Wraps an action method for a button. The buttons belong to views the screen owns, so a
    // strong pointer here would form a cycle and the screen would never be freed.
    auto action = [weak](void (QHHomeViewController::*method)()) {
        return [weak, method](ui::Control&) {
            if (auto self = weak.lock()) ((*self).*method)();
        };
    };

    titleView = std::make_shared<ui::View>(ui::Rect{0, 0, width, kTitleBarHeight});
    titleView->setBackgroundColor(UIColor::brandBlue());
    view()->addSubview(titleView);
    const double rowY = kTitleBarHeight - 44;

    auto messageBtn = std::make_shared<ui::Button>(ui::Rect{12, rowY, 44, 44});
    messageBtn->setImage(render::Image::named("home_msg"));
    messageBtn->setBackgroundColor(ui::Color::clear());
    messageBtn->addTarget(action(&QHHomeViewController::messageBtnClick), ui::TouchUpInside);
    titleView->addSubview(messageBtn);

    // Placed in the button's own coordinates: 44 - 13 = 31 puts the 13-point badge flush with the
    // right edge, and it moves with the button.
    redPoint = makeUnreadBadge({messageBtn->frame().width - 13, 5, 13, 13});
    messageBtn->addSubview(redPoint);

    auto questionBtn = std::make_shared<ui::Button>(ui::Rect{messageBtn->frame().maxX(), rowY, 44, 44});
    questionBtn->setImage(render::Image::named("home_question"));
    questionBtn->setBackgroundColor(ui::Color::clear());
    questionBtn->addTarget(action(&QHHomeViewController::questionBtnClick), ui::TouchUpInside);
    titleView->addSubview(questionBtn);

    // The view takes its size from the picture and only its position is computed. A logo of 100 by
    // 24 on a 320-point screen lands at x = 110 and y = 20 + 10 = 30.
    auto logo = std::make_shared<ui::ImageView>(render::Image::named("home_logo"));
    auto logoFrame = logo->frame();
    logoFrame.x = (width - logoFrame.width) / 2;
    logoFrame.y = rowY + (44 - logoFrame.height) / 2;
    logo->setFrame(logoFrame);
    logo->setBackgroundColor(ui::Color::clear());
    titleView->addSubview(logo);

    auto arrow = std::make_shared<ui::ImageView>(render::Image::named("home_arrowDown"));
    auto arrowFrame = arrow->frame();
    arrowFrame.x = width - 12 - arrowFrame.width;
    arrowFrame.y = kStatusBarHeight + (44 - arrowFrame.height) / 2;
    arrow->setFrame(arrowFrame);
    arrow->setBackgroundColor(ui::Color::clear());
    titleView->addSubview(arrow);

    // The extra 5 in 85 is the gap to the arrow. With a width of 320 and an arrow 10 wide, the
    // button runs from 213 to 293 and the arrow starts at 298. Right alignment keeps short names
    // next to the arrow.
    companyBtn = std::make_shared<ui::Button>(ui::Rect{width - 85 - 12 - arrowFrame.width, kStatusBarHeight, 80, 44});
    companyBtn->setBackgroundColor(ui::Color::clear());
    companyBtn->titleLabel()->setFont(UIFont::regular(14));
    companyBtn->setTitleColor(ui::Color::white());
    companyBtn->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Right);
    companyBtn->addTarget(action(&QHHomeViewController::companyBtnClick), ui::TouchUpInside);
    titleView->addSubview(companyBtn);

    // The table header: banner over its placeholder, then the ticker strip.
    const double bannerHeight = width * 0.5;
    // The banner is half as high as it is wide, so a 320-point screen gives 160 + 44 = 204 for the
    // whole header.
    topView = std::make_shared<ui::View>(ui::Rect{0, 0, width, bannerHeight + 44});
    topView->setBackgroundColor(ui::Color::white());

    bgImgView = std::make_shared<ui::ImageView>(ui::Rect{0, 0, width, bannerHeight});
    bgImgView->setImage(render::Image::named("common_default"));
    bgImgView->setBackgroundColor(ui::Color::clear());
    topView->addSubview(bgImgView);

    // Lies exactly over the placeholder picture, which stays visible until updateAdData hands the
    // banner its first views.
    auto banner = AutoAdPageScrollView::make(bgImgView->frame(), 0);
    banner->autoScrollDelayTime = 5;
    auto self = std::static_pointer_cast<QHHomeViewController>(shared_from_this());
    banner->delegate = std::static_pointer_cast<AutoAdPageScrollViewDelegate>(self);
    // Banner and ticker share one delegate, and didClickPage tells them apart by this tag alone.
    banner->setTag(kBannerTag);
    banner->setClipsToBounds(true);
    banner->shouldAutoShow(true);
    topView->addSubview(banner);
    adView = banner;

    splendorView = std::make_shared<ui::View>(ui::Rect{0, bgImgView->frame().maxY(), width, 44});
    splendorView->setBackgroundColor(ui::Color::white());
    topView->addSubview(splendorView);

    auto tickerIcon = std::make_shared<ui::ImageView>(render::Image::named("home_jccx"));
    auto iconFrame = tickerIcon->frame();
    iconFrame.x = 15;
    iconFrame.y = (44 - iconFrame.height) / 2;
    tickerIcon->setFrame(iconFrame);
    splendorView->addSubview(tickerIcon);

    auto divider = std::make_shared<ui::View>(ui::Rect{iconFrame.maxX() + 15, 11, 0.5, 22});
    divider->setBackgroundColor(separatorColor());
    splendorView->addSubview(divider);

    // The ticker starts 45.5 points plus the icon's width from the left. With an icon 60 wide on a
    // 320-point screen it runs from 105.5 to 305.5, which leaves a right margin of 14.5.
    auto ticker = AutoAdPageScrollView::make(
        ui::Rect{divider->frame().maxX() + 15, 0, width - 60 - iconFrame.width, 44}, 1);
    ticker->autoScrollDelayTime = 4;
    ticker->delegate = std::static_pointer_cast<AutoAdPageScrollViewDelegate>(self);
    ticker->setTag(kTickerTag);
    ticker->setClipsToBounds(true);
    ticker->shouldAutoShow(true);
    ticker->scrollView()->setShowsVerticalScrollIndicator(false);
    splendorView->addSubview(ticker);
    splendorAdView = ticker;

    auto bottomLine = std::make_shared<ui::View>(ui::Rect{0, 43.5, width, 0.5});
    bottomLine->setBackgroundColor(separatorColor());
    splendorView->addSubview(bottomLine);

    // Must stay last: the table is placed under titleView and takes topView as its header, and the
    // loads it starts write to companyBtn, adView and splendorAdView.
    loadTabelView();
}

void QHHomeViewController::loadTabelView() {
    const auto screen = ui::Screen::size();
    // Fills the space between title bar and tab bar: on a screen 568 high it starts at 64 and is
    // 568 - 49 - 64 = 455 high, ending at 519.
    table = std::make_shared<ui::TableView>(
        ui::Rect{0, titleView->frame().maxY(), screen.width, screen.height - kTabBarHeight - kTitleBarHeight},
        ui::TableViewStyle::Grouped);
    auto self = std::static_pointer_cast<QHHomeViewController>(shared_from_this());
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(ui::Color::clear());
    // Goes below the title bar so that rows pulled or scrolled past the top edge pass behind it.
    view()->insertSubviewBelow(table, titleView);
    table->setTableHeaderView(topView);

    auto weak = weakSelf();
    table->setRefreshHeader(ui::RefreshHeader::animatedPicture([weak] {
        if (auto home = weak.lock()) home->loadNewData();
    }));

    // One request for each bit of kAllFirstLoads, the products being requested inside
    // updateCompanyInfo. Dropping a call leaves its bit unset, and isContentDrawn then stays
    // false.
    updateCompanyInfo();
    loadADData();
    loadWhatHappenData();
    loadListenData();
    loadIsCanOldPlan();
}

// ---- Loads

void QHHomeViewController::updateCompanyInfo() {
    const auto company = chosen_company::read();
    selectId = company.id;
    companyBtn->setTitle(company.name);
    loadHotProductData(selectId);
}

void QHHomeViewController::loadHotProductData(int64_t companyId) {
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    const Json parameters = {{"companyId", companyId}, {"page", 1}};
    auto weak = weakSelf();
    track(HTTPManager::kvtInsurProduct(
        parameters,
        [weak](bool, const api::Message&, const Json& data) {
            auto self = weak.lock();
            if (!self) return;
            // Set on failure as well as on success, because the drawn checks ask whether the
            // request has ended and not how.
            self->firstAnswers_ |= kHotLoad;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            // An empty answer is the company's list too: showing the last company's products
            // under the new company's name would be wrong.
            self->hotProductArr = listOrEmpty(data);
            (void)self->table->reloadSections({kProductSection}, ui::TableViewRowAnimation::Automatic);
            // An empty list is written too, so the next start does not bring back products of a
            // company chosen earlier.
            Unity::writeFileWithObject(self->hotProductArr, "hotProductList");
            self->table->refreshHeader()->endRefreshing();
        },
        [weak](bool, const api::Message& message) {
            auto self = weak.lock();
            if (!self) return;
            self->firstAnswers_ |= kHotLoad;
            self->table->refreshHeader()->endRefreshing();
            self->showHttpRequestFailMessage(message);
        }));
}

void QHHomeViewController::loadADData() {
    auto model = currentUser();
    Json parameters = hasUserId(*model) ? model->mustAskParameters() : Json::object();
    // Assigning by key to a JSON value that is neither null nor an object throws in
    // nlohmann::json, so anything else is replaced before the two fields are added.
    if (!parameters.is_object()) parameters = Json::object();
    parameters["imgsize"] = 3;
    parameters["usertype"] = 1;
    auto weak = weakSelf();
    track(HTTPManager::v6_getIndexad(
        parameters,
        [weak](bool, const api::Message&, const Json& data) {
            auto self = weak.lock();
            if (!self) return;
            self->firstAnswers_ |= kAdLoad;
            self->adArray = listOrEmpty(data);
            core::UserDefaults::standard().setObject("Home_AdData", self->adArray);
            self->updateAdData();
        },
        [weak](bool, const api::Message&) {
            auto self = weak.lock();
            if (!self) return;
            self->firstAnswers_ |= kAdLoad;
            // After a failure the pictures of the last successful answer are used. If none were
            // stored, adArray keeps what it holds.
            const Json stored = core::UserDefaults::standard().objectForKey("Home_AdData");
            if (stored.is_array()) self->adArray = stored;
            self->updateAdData();
        }));
}

// Makes one view per record, even when ad_image is missing, so that the page index passed to
// didClickPage is also the index into adArray. An empty list leaves the banner as it is.
void QHHomeViewController::updateAdData() {
    std::vector<ui::ViewPtr> views;
    const auto size = adView->frame();
    for (const auto& record : adArray) {
        auto image = std::make_shared<ui::ImageView>(ui::Rect{0, 0, size.width, size.height});
        image->setImageWithURL(strValue(record, "ad_image").value_or(""));
        views.push_back(image);
    }
    if (!views.empty()) adView->setViewsArray(views);
}

void QHHomeViewController::loadWhatHappenData() {
    auto model = currentUser();
    Json parameters = hasUserId(*model) ? model->mustParameters() : Json::object();
    if (!parameters.is_object()) parameters = Json::object();
    // Fixed when the load is called, not when the request goes out in the later pass, because the
    // parameters are copied into the block.
    parameters["num"] = page;
    auto weak = weakSelf();
    // Sent from a later pass of the main loop: the request reads the current user's model,
    // which only the main thread may touch.
    dispatch::main([weak, parameters] {
        (void)HTTPManager::getActivityLog(
            parameters,
            [weak](bool, const Json& data) {
                auto self = weak.lock();
                if (!self) return;
                self->firstAnswers_ |= kActivityLoad;
                // Page 1 replaces the list and later pages extend it: 10 records on page 1 and 10
                // on page 2 give 20. Clearing waits for the answer, so cached records survive
                // until then and also through a failure.
                if (self->page == 1 && !self->dataArray.empty()) self->dataArray = Json::array();
                for (const auto& record : listOrEmpty(data)) self->dataArray.push_back(record);
                self->configHappened();
                Unity::writeFileWithObject(self->dataArray, "happenedList");
            },
            [weak](bool shown, const api::Message& message) {
                auto self = weak.lock();
                if (!self) return;
                self->firstAnswers_ |= kActivityLoad;
                if (shown) HdMsgBox::sharedInstance()->showHUDTextOnly(message, 2.0, self->view());
            });
    });
}

// Makes one label per record in the same order, because a tap on the ticker looks up dataArray by
// page index. A record of type 1 by user A with title B reads "A分享:B"; any other type gives
// "A回复:B".
void QHHomeViewController::configHappened() {
    std::vector<ui::ViewPtr> labels;
    const auto size = splendorAdView->frame();
    for (const auto& record : dataArray) {
        const std::string verb = intValue(record, "type") == 1 ? "分享" : "回复";
        auto label = std::make_shared<ui::Label>(ui::Rect{0, 0, size.width, size.height});
        label->setText(strValue(dictionaryValue(record, "userinfo"), "username").value_or("") + verb + ":" +
                       strValue(record, "title").value_or(""));
        label->setFont(UIFont::regular(14));
        label->setTextColor(UIColor::black35());
        labels.push_back(label);
    }
    if (labels.empty()) return;
    auto weak = weakSelf();
    // The views are swapped in a later pass of the main loop. The block holds the finished labels
    // itself, so a change to dataArray in between does not alter them.
    dispatch::main([weak, labels] {
        if (auto self = weak.lock()) self->splendorAdView->setViewsArray(labels);
    });
}

void QHHomeViewController::loadIsCanOldPlan() {
    auto weak = weakSelf();
    track(HTTPManager::showPlanbook_check(
        Json::object(),
        [weak](bool, const api::Message&, int64_t status) {
            auto self = weak.lock();
            if (!self) return;
            self->firstAnswers_ |= kPlanLoad;
            // Until this answer arrives, and after a failure of the first request, the value stays
            // 0 and the plan-book tool opens its one screen without asking.
            self->isCanUseOldPlan = status;
        },
        [weak](bool, const api::Message& message) {
            auto self = weak.lock();
            if (!self) return;
            self->firstAnswers_ |= kPlanLoad;
            self->showHttpRequestFailMessage(message);
        }));
}

// The page goes back to 1 before the activity request so that its answer replaces the list. The
// refresh header is ended by the product answer alone, so the other loads may still be running
// when it closes.
void QHHomeViewController::loadNewData() {
    page = 1;
    loadHotProductData(selectId);
    loadADData();
    loadWhatHappenData();
    loadIsCanOldPlan();
}

// Counts up first, because loadWhatHappenData reads page while building its parameters.
void QHHomeViewController::loadMoreTableData() {
    ++page;
    loadWhatHappenData();
}

// ---- Observers

void QHHomeViewController::loginSuccess(const Json& object) {
    // The banner request carries the user's parameters, so a login can change its answer. The
    // products are fetched again only when storeLogin returns true.
    loadADData();
    if (chosen_company::storeLogin(object)) updateCompanyInfo();
}

void QHHomeViewController::checkMessageIsHaveNORead() { showUnreadCount(*redPoint, unreadPushMessageCount()); }

// ---- Table

int64_t QHHomeViewController::numberOfSections(ui::TableView&) { return 3; }

// The tools and the lessons keep their single row even without data, so the lesson block can show
// its empty picture and reload button.
int64_t QHHomeViewController::numberOfRows(ui::TableView&, int64_t section) {
    if (section == kProductSection) return static_cast<int64_t>(hotProductArr.size());
    return 1;
}

ui::TableViewCellPtr QHHomeViewController::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    if (indexPath.section == kToolsSection) {
        // When nothing can be reused the cast yields null and a new cell is made. Both calls must
        // use the same identifier, spelled as it is, or cells would never be found again.
        auto cell = std::dynamic_pointer_cast<QHCommonToolsCell>(tableView.dequeueReusableCell("QHCommonToolswCell"));
        if (!cell) cell = std::make_shared<QHCommonToolsCell>(ui::TableViewCellStyle::Default, "QHCommonToolswCell");
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        cell->array = favoriteArray;
        // Cast in two steps: shared_from_this returns a pointer to a base class, which has to
        // become the home's own type before it converts to the delegate interface.
        cell->delegate = std::static_pointer_cast<QHCommonToolsCellDelegate>(
            std::static_pointer_cast<QHHomeViewController>(shared_from_this()));
        cell->updateData();
        return cell;
    }
    if (indexPath.section == kListenSection) {
        auto cell = std::dynamic_pointer_cast<QHHomeListenCell>(tableView.dequeueReusableCell("QHHomeListenCell"));
        if (!cell) cell = std::make_shared<QHHomeListenCell>(ui::TableViewCellStyle::Default, "QHHomeListenCell");
        cell->dataArray = listenArray;
        cell->delegate = std::static_pointer_cast<QHHomeListenCellDelegate>(
            std::static_pointer_cast<QHHomeViewController>(shared_from_this()));
        // Has to follow the assignments, since setting the cell's inputs draws nothing and a
        // reused cell would go on showing its old lessons.
        cell->updateData();
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<QHProductLibraryCell>(tableView.dequeueReusableCell("QHProductLibraryCell"));
    if (!cell) cell = std::make_shared<QHProductLibraryCell>(ui::TableViewCellStyle::Default, "QHProductLibraryCell");
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const auto row = static_cast<size_t>(indexPath.row);
    // A row beyond the list gets a null record instead of reading past the end of the array.
    cell->updateData(row < hotProductArr.size() ? hotProductArr[row] : Json());
    return cell;
}

double QHHomeViewController::heightForRow(ui::TableView&, const ui::IndexPath& indexPath) {
    if (indexPath.section == kToolsSection) return QHCommonToolsCell::cellForHeight();
    if (indexPath.section == kListenSection) return QHHomeListenCell::cellForHeight();
    return QHProductLibraryCell::cellForHeight();
}

double QHHomeViewController::heightForHeader(ui::TableView&, int64_t section) {
    // Must agree with viewForHeader, which returns no view for the tools section; the other two
    // get 44 points.
    return section == kToolsSection ? kNoHeight : kSectionHeaderHeight;
}

double QHHomeViewController::heightForFooter(ui::TableView&, int64_t) { return kNoHeight; }

ui::ViewPtr QHHomeViewController::viewForHeader(ui::TableView&, int64_t section) {
    if (section == kToolsSection) return nullptr;
    const double width = ui::Screen::size().width;
    auto header = std::make_shared<ui::View>(ui::Rect{0, 0, width, kSectionHeaderHeight});
    header->setBackgroundColor(ui::Color::white());
    auto label = std::make_shared<ui::Label>(ui::Rect{10, 0, 100, kSectionHeaderHeight});
    label->setBackgroundColor(ui::Color::clear());
    label->setFont(UIFont::regular(15));
    label->setTextColor(UIColor::black05());
    label->setText(section == kListenSection ? "每日必听" : "热门产品");
    header->addSubview(label);
    // Sits at 43.5 with a height of 0.5 and so ends exactly on the header's lower edge at 44.
    auto line = std::make_shared<ui::View>(ui::Rect{0, 43.5, width, 0.5});
    line->setBackgroundColor(separatorColor());
    header->addSubview(line);
    if (section == kListenSection) {
        auto more = std::make_shared<ui::Button>(ui::Rect{width - 100, 0, 100, kSectionHeaderHeight});
        more->setTitle("查看更多");
        more->setTitleColor(UIColor::colorWithRedi(153, 153, 153));
        more->titleLabel()->setFont(UIFont::regular(15));
        auto weak = weakSelf();
        more->addTarget([weak](ui::Control&) {
            if (auto self = weak.lock()) self->showMoreListen();
        }, ui::TouchUpInside);
        header->addSubview(more);
    }
    return header;
}

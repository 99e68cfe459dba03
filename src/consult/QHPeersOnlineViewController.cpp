/*
 * Shows peer posts in a paged table with a compose button floating over it. viewDidLoad builds the
 * table, then the button, and then asks for the first page. Page requests leave through
 * requestPage, and the blocks it passes along receive the answer or the failure. Each record then
 * goes unchanged to the row class for its height and content, and a tap passes the record's id on
 * to the detail screen. A create-post notification takes the same reload path as the first load.
 */
#include "consult/QHPeersOnlineViewController.h"

#include <nlohmann/json.hpp>

#include "consult/QHPeersOnlineCell.h"
#include "foundation/JsonData.h"
#include "platform/render/Image.h"
#include "platform/ui/Screen.h"
#include "web/WebPageSupport.h"

namespace {
constexpr const char* kCellIdentifier = "QHPeersOnlineCell";
constexpr double kBarHeight = 64;
}  // namespace

void QHPeersOnlineViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("同行在线");
    const auto screen = ui::Screen::size();
    Options options;
    options.paging.hidesFooterWhenShort = false;
    options.loadingText = "正在加载";
    options.emptyRow = false;
    // The bar's height is taken off the table too, so it ends at the screen's bottom edge: on a
    // 667-point screen, 64 + 603.
    buildTable({0, kBarHeight, screen.width, screen.height - kBarHeight}, options);

    auto picture = render::Image::named("common_create_post");
    // Without the picture the button keeps a 56 × 56 tap area; on a 375 × 667 screen it then
    // starts at x 299, y 581.
    const auto size = picture ? picture->size() : ui::Size{56, 56};
    createBtn = std::make_shared<ui::Button>(
        ui::Rect{screen.width - 20 - size.width, screen.height - 30 - size.height, size.width, size.height});
    createBtn->setImage(picture);
    // The page owns the button and the observer, so their handlers hold it weakly; a strong
    // capture would keep the page alive through its own members.
    auto weak = std::weak_ptr<QHPeersOnlineViewController>(
        std::static_pointer_cast<QHPeersOnlineViewController>(shared_from_this()));
    createBtn->addTarget(
        [weak](ui::Control&) {
            if (auto page = weak.lock()) page->createBtnClick();
        },
        ui::TouchUpInside);
    view()->addSubview(createBtn);

    goRenZhengView = QHGoRenZhengView::make({0, 0, screen.width - 40, 150});
    goRenZhengView->delegate = std::static_pointer_cast<QHGoRenZhengViewDelegate>(weak.lock());

    loadNewTableData();
    createPostObserver_ = core::NotificationCenter::defaultCenter().addObserver(
        kCreatePostNotification, [weak](const core::Notification&) {
            if (auto page = weak.lock()) page->createPostSucceed();
        });
}

void QHPeersOnlineViewController::createPostSucceed() { loadNewTableData(); }

void QHPeersOnlineViewController::createBtnClick() { consult::pushScreen(*this, "QHCreatePostViewController"); }

void QHPeersOnlineViewController::requestPage(int64_t page) {
    // A copy: the shared set never carries this page's number to other screens.
    track(HTTPManager::city_wide_list(pageParameters(currentUser()->mustParameters(), page), pageArrivedBlock(),
                               pageFailedBlock()));
}

ui::TableViewCellPtr QHPeersOnlineViewController::recordCell(ui::TableView& tableView, const Json& record) {
    // Nothing to reuse and a row of another class both end as null here, and both get a new row.
    auto cell = std::dynamic_pointer_cast<QHPeersOnlineCell>(tableView.dequeueReusableCell(kCellIdentifier));
    if (!cell) cell = std::make_shared<QHPeersOnlineCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->dict = record;
    cell->updateData();
    return cell;
}

double QHPeersOnlineViewController::recordHeight(const Json& record) { return QHPeersOnlineCell::cellForHeight(record); }

void QHPeersOnlineViewController::didSelectRecord(const Json& record) {
    consult::pushScreen(*this, "QHMyPeersDetailViewController", {{"id_", longValue(record, "ri_id")}});
}

#include "media/QHManagePieceViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/JsonData.h"
#include "foundation/ListHelpers.h"
#include "foundation/QHNoDataCell.h"
#include "media/MediaCommon.h"
#include "media/QHReadPieceViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/PendingContent.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {
constexpr double kMarkWidth = 72.5;
const char* const kPages[][2] = {{"我的段子", "QHMyPieceViewController"}, {"审核失败", "QHPieceFailedViewController"}};
}  // namespace

double QHManagePieceViewController::markX(int64_t index) {
    const double half = ui::Screen::size().width / 2;
    return (half - kMarkWidth) / 2 + static_cast<double>(index) * half;
}

void QHManagePieceViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("段子管理");
    const auto screen = ui::Screen::size();
    auto bar = std::make_shared<ui::View>(ui::Rect{0, 64, screen.width, 40});
    bar->setBackgroundColor(ui::Color::white());
    view()->addSubview(bar);

    std::vector<ui::ViewControllerPtr> pages;
    for (int i = 0; i < 2; ++i) {
        auto button = std::make_shared<ui::Button>(ui::Rect{i * screen.width / 2, 0, screen.width / 2, 40});
        button->setTitle(std::string(kPages[i][0]));
        button->titleLabel()->setFont(UIFont::regular(14));
        button->setTitleColor(UIColor::black95());
        button->setTitleColor(UIColor::colorWithHexString("0088fb"), ui::ControlStateSelected);
        bar->addSubview(button);
        titleBtns.push_back(button);
        auto page = ui::ScreenRegistry::shared().make(kPages[i][1]);
        if (!page) page = i == 0 ? ui::ViewControllerPtr(std::make_shared<QHMyPieceViewController>())
                                 : ui::ViewControllerPtr(std::make_shared<QHPieceFailedViewController>());
        pages.push_back(page);
    }
    auto line = std::make_shared<ui::View>(ui::Rect{0, 39, screen.width, 1});
    line->setBackgroundColor(UIColor::colorWithHexString("f6f6f9"));
    bar->addSubview(line);
    auto divider = std::make_shared<ui::View>(ui::Rect{(screen.width - 1) / 2, 4, 1, 32});
    divider->setBackgroundColor(UIColor::colorWithHexString("f6f6f9"));
    bar->addSubview(divider);
    colorView = std::make_shared<ui::View>(ui::Rect{markX(0), 39, kMarkWidth, 1});
    colorView->setBackgroundColor(UIColor::colorWithHexString("0088fb"));
    bar->addSubview(colorView);

    SwipePager::Options options;
    options.duration = 0.3;
    options.tagBase = 999;
    options.markFrameFor = [](int64_t index, const ui::Rect& frame) {
        return ui::Rect{markX(index), frame.y, frame.width, frame.height};
    };
    pager = SwipePager::make(*this, {0, 104, screen.width, screen.height - 104}, titleBtns, colorView, pages, options);
}

// ---- The two lists

std::weak_ptr<QHPieceListViewController> QHPieceListViewController::weakSelf() {
    return std::static_pointer_cast<QHPieceListViewController>(shared_from_this());
}

void QHPieceListViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    navView->setHidden(true);
    const auto screen = ui::Screen::size();
    auto self = std::static_pointer_cast<QHPieceListViewController>(shared_from_this());
    auto weak = weakSelf();
    table = std::make_shared<ui::TableView>(ui::Rect{0, 0, screen.width, screen.height - 64 - 40}, ui::TableViewStyle::Plain);
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    table->setSeparatorColor(UIColor::groupedBackground());
    table->setEstimatedRowHeight(media::kPieceRowEstimate);
    table->setRefreshHeader(std::make_shared<ui::RefreshHeader>());
    table->setRefreshFooter(ui::RefreshFooter::make({}));
    view()->addSubview(table);
    list.attach(table, [weak](int64_t page) {
        if (auto self = weak.lock()) self->loadReadData(page);
    });
    ui::PendingContent::add(self, [weak] {
        auto self = weak.lock();
        return !self || self->loaded;
    });
    loadNewReadData();
}

void QHPieceListViewController::viewWillAppear(bool animated) {
    QHBaseViewController::viewWillAppear(animated);
    if (selectedLbl) selectedLbl->setBackgroundColor(ui::Color::clear());
}

void QHPieceListViewController::loadNewReadData() { list.refresh(); }

void QHPieceListViewController::loadMoreReadData() { list.loadMore(); }

void QHPieceListViewController::loadReadData(int64_t page) {
    Json p = mustParameters();
    if (type_ == 1) p["type"] = 1;
    p["page"] = page;
    auto weak = weakSelf();
    const auto load = list.generation();
    (void)HTTPManager::v6_jokes_person(
        p,
        [weak, page, load](bool, const api::Message&, const Json& data) {
            auto self = weak.lock();
            if (!self || !self->list.isCurrent(load)) return;
            self->loaded = true;
            media::takePage(self->dataArray, page, data);
            self->list.finish(load, data);
            self->table->reloadData();
        },
        [weak, load](bool, const api::Message& message) {
            auto self = weak.lock();
            if (!self || !self->list.isCurrent(load)) return;
            self->loaded = true;
            self->list.fail(load);
            if (self->type_ == 1 && self->table->refreshFooter()) self->table->refreshFooter()->setHidden(true);
            self->showHttpRequestFailMessage(message);
        });
}

void QHPieceListViewController::deleteBtnClick(ui::Button& sender) {
    auto cell = std::dynamic_pointer_cast<QHPieceManageCell>(findTableViewCell(sender.shared_from_this()));
    if (!cell) return;
    const std::string pieceId =
        strValue(objectAtIndexSafe(dataArray, static_cast<uint64_t>(cell->idxPath.row)), "jok_id", "");
    Json p = mustParameters();
    p["jok_id"] = pieceId;
    auto weak = weakSelf();
    (void)HTTPManager::v6_jokes_del(
        p,
        [weak, pieceId](bool, const api::Message&, const Json&) {
            auto self = weak.lock();
            if (!self) return;
            // The piece that was sent goes, wherever it stands now; nothing when it is gone.
            for (size_t i = 0; i < self->dataArray.size(); ++i) {
                if (strValue(self->dataArray[i], "jok_id") == pieceId) {
                    self->dataArray.erase(i);
                    break;
                }
            }
            self->table->reloadData();
        },
        [weak](bool, const api::Message& message) {
            if (auto self = weak.lock()) self->showHttpRequestFailMessage(message);
        });
}

int64_t QHPieceListViewController::numberOfRows(ui::TableView&, int64_t) {
    return dataArray.empty() ? 1 : static_cast<int64_t>(dataArray.size());
}

ui::TableViewCellPtr QHPieceListViewController::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    if (dataArray.empty()) {
        auto empty = QHNoDataCell::dequeue(tableView);
        return empty;
    }
    auto cell = std::dynamic_pointer_cast<QHPieceManageCell>(tableView.dequeueReusableCell("Cell"));
    if (!cell) {
        cell = std::make_shared<QHPieceManageCell>(ui::TableViewCellStyle::Default, "Cell", type_);
        auto self = std::static_pointer_cast<QHPieceListViewController>(shared_from_this());
        cell->delegate = std::static_pointer_cast<QHPieceManageCellDelegate>(self);
        cell->contentLbl->delegate = std::static_pointer_cast<QHMenuLabelDelegate>(self);
        if (type_ == 1) {
            auto weak = weakSelf();
            cell->deleteBtn->addTarget([weak](ui::Control& sender) {
                if (auto self = weak.lock()) self->deleteBtnClick(static_cast<ui::Button&>(sender));
            }, ui::TouchUpInside);
        }
    }
    cell->dict = objectAtIndexSafe(dataArray, static_cast<uint64_t>(indexPath.row));
    cell->idxPath = indexPath;
    cell->updateData();
    return cell;
}

double QHPieceListViewController::heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    if (dataArray.empty()) return QHNoDataCell::cellForHeight(tableView.frame());
    return QHPieceManageCell::cellForHeight(objectAtIndexSafe(dataArray, static_cast<uint64_t>(indexPath.row)));
}

void QHPieceListViewController::scrollViewDidScroll(ui::ScrollView&) {
    if (selectedLbl) selectedLbl->setBackgroundColor(ui::Color::clear());
}

void QHPieceListViewController::reloadRowAtIndexPath(const ui::IndexPath& indexPath, const Json& record) {
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= dataArray.size()) return;
    dataArray[static_cast<size_t>(indexPath.row)] = record;
    (void)table->reloadRows({indexPath}, ui::TableViewRowAnimation::Automatic);
}

void QHPieceListViewController::menuLabelshouldCopy(QHMenuLabel& label) { media::keepSelectedLabel(selectedLbl, label); }

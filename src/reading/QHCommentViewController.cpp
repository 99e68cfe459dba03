#include "reading/QHCommentViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "reading/QHCommentCell.h"
#include "reading/ReadingSupport.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

constexpr double kBarTop = 64;
constexpr double kStripHeight = 41;
constexpr int64_t kTagBase = 999;

}  // namespace

// ---- The pager

void QHCommentViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("评论");
    const auto screen = ui::Screen::size();
    const double width = screen.width;
    const std::vector<std::string> titles = {"我的评论", "审核失败"};
    const double buttonWidth = width / double(titles.size());

    auto topView = std::make_shared<ui::View>(ui::Rect{0, kBarTop, width, kStripHeight});
    topView->setBackgroundColor(ui::Color::white());
    view()->addSubview(topView);
    auto line = std::make_shared<ui::View>(ui::Rect{0, 40, width, 1});
    line->setBackgroundColor(UIColor::colorWithHexString("f6f6f9"));
    topView->addSubview(line);
    auto mark = std::make_shared<ui::ImageView>(ui::Rect{0, 0, buttonWidth, 1});
    mark->setBackgroundColor(UIColor::blue());
    mark->setUserInteractionEnabled(true);
    line->addSubview(mark);
    scrollImg = mark;

    for (size_t i = 0; i < titles.size(); ++i) {
        auto button = std::make_shared<ui::Button>(ui::Rect{double(i) * buttonWidth, 0, buttonWidth, kStripHeight});
        button->titleLabel()->setFont(UIFont::regular(15));
        button->setTitle(titles[i]);
        button->setTitleColor(UIColor::black95());
        button->setTitleColor(UIColor::blue(), ui::ControlStateSelected);
        topView->addSubview(button);
        buttonArray.push_back(button);
    }
    auto separator = std::make_shared<ui::View>(ui::Rect{width * 0.5, (kStripHeight - 27) * 0.5, 0.5, 27});
    separator->setBackgroundColor(UIColor::colorWithHexString("f6f6f9"));
    topView->addSubview(separator);

    SwipePager::Options options;
    options.duration = 0.35;
    options.tagBase = kTagBase;
    options.swipeView = view();
    options.markFrameFor = [buttonWidth](int64_t index, const ui::Rect& frame) {
        ui::Rect moved = frame;
        moved.x = buttonWidth * double(index);
        return moved;
    };
    const double pageTop = kBarTop + kStripHeight;
    pager = SwipePager::make(*this, {0, pageTop, width, screen.height - pageTop}, buttonArray, mark,
                             {std::make_shared<QHMyCommentViewController>(), std::make_shared<QHCommentFailViewController>()},
                             options);
}

// ---- A list page

int32_t QHMyCommentViewController::rowMode() const {
    return status() == 0 ? QHCommentCell::kPublished : QHCommentCell::kFailedReview;
}

void QHMyCommentViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    navView->setHidden(true);
    dictionary_ = currentUser()->mustParameters();
    dictionary_["status"] = status();

    const auto screen = ui::Screen::size();
    makeTable({0, 0, screen.width, screen.height - navView->frame().maxY() - 44});
    table_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table_->setBackgroundColor(ui::Color::clear());
    table_->setTableFooterView(std::make_shared<ui::View>());
    // Comments are measured as they come on screen (a title and two lines come to about this).
    table_->setEstimatedRowHeight(120);
    view()->addSubview(table_);

    attachList();
    loadNewTableData();
}

void QHMyCommentViewController::loadNewTableData() { list_.refresh(); }

void QHMyCommentViewController::loadMoreTableData() { list_.loadMore(); }

void QHMyCommentViewController::loadListPage(int64_t page) {
    dictionary_["page"] = page;
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    std::weak_ptr<QHMyCommentViewController> weak = std::static_pointer_cast<QHMyCommentViewController>(shared_from_this());
    const auto load = list_.generation();
    (void)HTTPManager::comment_lists(
        dictionary_,
        [weak, load](bool, const api::Message&, const Json& data) {
            auto self = weak.lock();
            if (!self || !reading::pageLoaded(*self, self->list_, load, data)) return;
            self->table_->reloadData();
        },
        [weak, load](bool shown, const api::Message& message) {
            if (auto self = weak.lock()) reading::pageLoadFailed(*self, self->list_, load, shown, message);
        });
}

ui::TableViewCellPtr QHMyCommentViewController::recordRow(ui::TableView& tableView, const Json& record) {
    auto cell = std::dynamic_pointer_cast<QHCommentCell>(tableView.dequeueReusableCell("QHCommentCell"));
    if (!cell) {
        cell = std::make_shared<QHCommentCell>(ui::TableViewCellStyle::Default, "QHCommentCell");
        std::weak_ptr<QHMyCommentViewController> weak =
            std::static_pointer_cast<QHMyCommentViewController>(shared_from_this());
        std::weak_ptr<ui::Button> button = cell->deleteBtn;
        cell->deleteBtn->addTarget(
            [weak, button](ui::Control&) {
                auto self = weak.lock();
                if (self) self->deleteBtnClick(button.lock());
            },
            ui::TouchUpInside);
    }
    cell->dict = record;
    cell->updateData(rowMode());
    return cell;
}

double QHMyCommentViewController::recordRowHeight(const Json& record) const { return QHCommentCell::cellForHeight(record); }

void QHMyCommentViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    const Json& records = list_.records();
    if (size_t(indexPath.row) >= records.size()) return;
    const Json record = records[size_t(indexPath.row)];
    reading::pushArticleReader(*this, strValue(record, "info_url", ""), longValue(record, "co_info_id"), record);
}

void QHMyCommentViewController::deleteBtnClick(const ui::ViewPtr& button) {
    auto cell = findTableViewCell(button);
    if (!cell || list_.records().empty()) return;
    auto indexPath = table_->indexPathForCell(*cell);
    if (!indexPath || size_t(indexPath->row) >= list_.records().size()) return;
    const size_t row = size_t(indexPath->row);
    const Json record = list_.records()[row];
    Json parameters = currentUser()->mustParameters();
    parameters["id"] = longValue(record, "co_id");
    // Gone at once; the server is not waited for.
    list_.removeRecord(row);
    table_->reloadData();
    std::weak_ptr<QHMyCommentViewController> weak = std::static_pointer_cast<QHMyCommentViewController>(shared_from_this());
    (void)HTTPManager::comment_del(
        parameters, [](bool, const api::Message&, const Json&) {},
        [weak, row, record](bool shown, const api::Message& message) {
            auto self = weak.lock();
            if (!self) return;
            // The server kept the comment: the row comes back where it was.
            self->list_.insertRecord(row, record);
            self->table_->reloadData();
            if (shown) self->showHttpRequestFailMessage(message);
        });
}

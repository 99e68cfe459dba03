#include "microsite/QHPersonFengcaiViewController.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "microsite/MicrositeRequest.h"
#include "microsite/MicrositeAddButton.h"
#include "microsite/MicrositeList.h"
#include "microsite/MicrositeSupport.h"
#include "microsite/OrdinaryUserLimit.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PendingContent.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

constexpr double kBarHeight = 64;

std::vector<std::string> splitDate(const std::string& date) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t dash = date.find('-', start);
        parts.push_back(date.substr(start, dash == std::string::npos ? std::string::npos : dash - start));
        if (dash == std::string::npos) break;
        start = dash + 1;
    }
    return parts;
}

}  // namespace

// ---- The row

std::string QHPersonFengcaiCell::dateLines(const std::string& date) {
    const auto parts = splitDate(date);
    if (parts.size() < 3) return date;
    return parts[1] + "." + parts[2] + "\n" + parts[0];
}

QHPersonFengcaiCell::QHPersonFengcaiCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, "QHPersonFengcaiCell") {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    timeLabel = std::make_shared<ui::Label>(ui::Rect{10, 10, 80, 60});
    timeLabel->setBackgroundColor(ui::Color::clear());
    timeLabel->setNumberOfLines(2);
    timeLabel->setTextAlignment(ui::TextAlignment::Right);
    timeLabel->setTextColor(UIColor::green());
    contentView()->addSubview(timeLabel);
    iconImg = std::make_shared<ui::ImageView>(ui::Rect{0, 10, 80, 60});
    iconImg->setContentMode(ui::ContentMode::ScaleAspectFit);
    iconImg->setBackgroundColor(ui::Color::clear());
    contentView()->addSubview(iconImg);
    contentLabel = std::make_shared<ui::Label>(ui::Rect{0, 0, 0, 80});
    contentLabel->setNumberOfLines(3);
    contentLabel->setFont(ui::Font::named(UIFont::kAppFontName, 15));
    contentLabel->setBackgroundColor(ui::Color::clear());
    contentView()->addSubview(contentLabel);
}

void QHPersonFengcaiCell::updateData() {
    const std::string lines = dateLines(strValue(dict, "date", ""));
    const size_t firstLine = lines.find('\n');
    ui::AttributedString text(lines);
    ui::TextAttributes all;
    all.lineSpacing = 5;
    all.font = ui::Font::named(UIFont::kAppFontName, 10);
    text.addAttributes(all, {0, ui::utf16Length(lines)});
    ui::TextAttributes first;
    first.foregroundColor = UIColor::green();
    first.font = ui::Font::boldSystem(18);
    text.addAttributes(first, {0, ui::utf16Length(lines.substr(0, firstLine))});
    timeLabel->setFrame({10, 10, 80, 60});
    timeLabel->setAttributedText(text);
    const auto fitted = timeLabel->sizeThatFits({80, 60});
    timeLabel->setFrame({10, 10, fitted.width, fitted.height});

    const double pictureX = 10 + fitted.width + 10;
    iconImg->setFrame({pictureX, 10, 80, 60});
    const std::string picture = strValue(dict, "limgurl", "");
    if (picture.empty()) iconImg->setImage(nullptr);
    else iconImg->setImageWithURL(picture);

    const double width = ui::Screen::size().width - fitted.width - 80 - 40;
    contentLabel->setFrame({pictureX + 80 + 10, 0, width, 80});
    contentLabel->setText(strValue(dict, "title", ""));
}

// ---- The list

void QHPersonFengcaiViewController::viewDidLoad() {
    QHWebBaseViewController::viewDidLoad();
    setTitleString("个人风采");
    limit_ = OrdinaryUserLimit::make(weak_from_this());
    dictionary = currentUser()->mustAskParameters();
    if (!dictionary.is_object()) dictionary = Json::object();
    table = makeMicrositeTable(shared_from_this(), kBarHeight, kMicrositeAddButtonHeight);
    table->setRefreshHeader(std::make_shared<ui::RefreshHeader>());
    table->setRefreshFooter(ui::RefreshFooter::make({}));
    view()->addSubview(table);
    std::weak_ptr<QHPersonFengcaiViewController> weakSelf =
        std::static_pointer_cast<QHPersonFengcaiViewController>(shared_from_this());
    editBtn = addMicrositeAddButton(*view(), [weakSelf] {
        if (auto self = weakSelf.lock()) self->addAction();
    });
    list.attach(table, [weakSelf](int64_t page) {
        if (auto self = weakSelf.lock()) self->loadDataList(page);
    });
    ui::PendingContent::add(shared_from_this(), [weakSelf] {
        auto self = weakSelf.lock();
        return !self || !self->list.isLoading();
    });
    loadNewTableData();
}

void QHPersonFengcaiViewController::viewWillDisappear(bool animated) {
    QHWebBaseViewController::viewWillDisappear(animated);
    if (table) table->setEditing(false, false);
}

void QHPersonFengcaiViewController::loadNewTableData() { list.refresh(); }

void QHPersonFengcaiViewController::loadMoreTableData() { list.loadMore(); }

void QHPersonFengcaiViewController::fengcaiCreateSuccess() { loadNewTableData(); }

void QHPersonFengcaiViewController::loadDataList(int64_t page) {
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    Json parameters = dictionary;
    parameters["page"] = page;
    parameters["action"] = "list";
    std::weak_ptr<QHPersonFengcaiViewController> weakSelf =
        std::static_pointer_cast<QHPersonFengcaiViewController>(shared_from_this());
    const auto load = list.generation();
    (void)HTTPManager::rhelper_Certificate(
        parameters,
        [weakSelf, load](bool, const api::Message&, const Json& data) {
            auto self = weakSelf.lock();
            if (!self) return;
            showArrivedPage(self->list, load, data, self->dataArray, *self->table, self->view());
        },
        [weakSelf, load](bool shown, const api::Message& message) {
            auto self = weakSelf.lock();
            if (!self || !self->list.isCurrent(load)) return;
            self->list.fail(load);
            if (shown) self->showHttpRequestFailMessage(message);
            else HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
        });
}

void QHPersonFengcaiViewController::addAction() {
    if (limit_->refuses(dataArray.size())) return;
    auto navigation = navigationController();
    if (!navigation) return;
    auto upload = std::make_shared<QHCreateFengcaiViewController>();
    upload->delegate = std::dynamic_pointer_cast<QHCreateFengcaiViewControllerDelegate>(shared_from_this());
    upload->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(upload, true);
}

int64_t QHPersonFengcaiViewController::numberOfRows(ui::TableView&, int64_t) { return int64_t(dataArray.size()); }

ui::TableViewCellPtr QHPersonFengcaiViewController::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QHPersonFengcaiCell>(tableView.dequeueReusableCell("QHPersonFengcaiCell"));
    if (!cell) cell = std::make_shared<QHPersonFengcaiCell>();
    cell->dict = micrositeRecordAt(dataArray, indexPath);
    cell->updateData();
    return cell;
}

void QHPersonFengcaiViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
}

void QHPersonFengcaiViewController::commitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle style,
                                                       const ui::IndexPath& indexPath) {
    if (style != ui::TableViewCellEditingStyle::Delete || size_t(indexPath.row) >= dataArray.size()) return;
    const Json entry = dataArray[size_t(indexPath.row)];
    const std::string id = strValue(entry, "id", "");
    // An entry without its id cannot be named to the server; nothing is sent for it.
    if (id.empty() || deleting_) {
        table->setEditing(false, true);
        return;
    }
    deleting_ = true;
    HdMsgBox::sharedInstance()->showHUDLoadingWithText(std::string("正在删除..."), view());
    Json parameters = dictionary;
    parameters["action"] = "delete";
    parameters["id"] = id;
    std::weak_ptr<QHPersonFengcaiViewController> weakSelf =
        std::static_pointer_cast<QHPersonFengcaiViewController>(shared_from_this());
    (void)HTTPManager::rhelper_Certificate_delete(
        parameters,
        [weakSelf, entry](bool accepted, const api::Message& tips) {
            auto self = weakSelf.lock();
            if (!self) return;
            self->deleting_ = false;
            showDeleteAnswer(accepted, tips, self->dataArray, *self->table, entry, self->view());
        },
        failedRequest(weakSelf, &QHPersonFengcaiViewController::deleting_));
}

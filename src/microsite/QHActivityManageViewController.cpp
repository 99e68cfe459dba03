#include "microsite/QHActivityManageViewController.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "microsite/MicrositeAddButton.h"
#include "microsite/MicrositeList.h"
#include "microsite/MicrositeSupport.h"
#include "microsite/OrdinaryUserLimit.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PendingContent.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

constexpr double kBarHeight = 64;

std::shared_ptr<ui::Label> label(const ui::Rect& frame, double size, const ui::Color& colour) {
    auto made = std::make_shared<ui::Label>(frame);
    made->setFont(ui::Font::named(UIFont::kAppFontName, size));
    made->setTextColor(colour);
    made->setBackgroundColor(ui::Color::clear());
    return made;
}

std::shared_ptr<ui::Label> badge(const ui::Rect& frame, const ui::Color& colour) {
    auto made = label(frame, 10, ui::Color::white());
    made->setBackgroundColor(colour);
    made->setCornerRadius(5);
    made->setClipsToBounds(true);
    made->setTextAlignment(ui::TextAlignment::Center);
    return made;
}

// "05月12日" from "2016-05-12" (month and day as they stand); "" for a shorter text.
std::string monthDay(const std::string& date, const char* suffix) {
    if (date.size() < 10) return "";
    return date.substr(5, 2) + "月" + date.substr(8, 2) + "日" + suffix;
}

// Sized to its text, then 10 wider and 2 taller, keeping its origin.
void sizeBadge(ui::Label& badge) {
    const auto fitted = badge.sizeThatFits({ui::Screen::size().width, 40});
    const auto frame = badge.frame();
    badge.setFrame({frame.x, frame.y, fitted.width + 10, fitted.height + 2});
}

}  // namespace

// ---- The row

QHActivityManageCell::Texts QHActivityManageCell::textsFor(const Json& record) {
    Texts texts;
    if (intValue(record, "forever") == 1) {
        texts.finish = "长期";
    } else {
        const std::string start = strValue(record, "h_start_date", "");
        const std::string end = strValue(record, "h_end_date", "");
        // A date too short to read shows nothing, so a reused row never keeps another record's.
        texts.open = monthDay(start, "开启");
        texts.finish = start == end ? std::string("当天") : monthDay(end, "结束");
    }
    const std::string city = strValue(record, "city", "");
    texts.address = strValue(record, "prn", "") + (city.empty() ? "" : "." + city);
    return texts;
}

QHActivityManageCell::QHActivityManageCell()
    : ui::TableViewCell(ui::TableViewCellStyle::Default, "QHActivityManageCell") {
    const double w = ui::Screen::size().width;
    setSeparatorInset(ui::EdgeInsets{0, 0, 0, 0});
    titleLabel = label({10, 10, w - 140, 17}, 15, ui::Color::black());
    openTimeLabel = label({w - 110, 10, 100, 14}, 12, UIColor::colorWithRed(0.6, 0.6, 0.6));
    openTimeLabel->setTextAlignment(ui::TextAlignment::Right);
    addressLabel = badge({10, 35, 50, 13}, UIColor::colorWithRedi(128, 0, 128));
    finishTimeLabel = badge({70, 35, 50, 13}, UIColor::colorWithHexString("0088fb"));
    contentLabel = label({10, 58, w - 20, 14}, 12, UIColor::colorWithRed(0.6, 0.6, 0.6));
    for (const auto& part : {titleLabel, openTimeLabel, addressLabel, finishTimeLabel, contentLabel})
        contentView()->addSubview(part);
}

void QHActivityManageCell::updateData() {
    titleLabel->setText(strValue(dict, "h_title", ""));
    contentLabel->setText(strValue(dict, "h_content", ""));
    const Texts texts = textsFor(dict);
    openTimeLabel->setText(texts.open);
    finishTimeLabel->setText(texts.finish);
    addressLabel->setText(texts.address);
    addressLabel->setFrame({10, 35, 50, 13});
    sizeBadge(*addressLabel);
    finishTimeLabel->setFrame({70, 35, 50, 13});
    sizeBadge(*finishTimeLabel);
    auto frame = finishTimeLabel->frame();
    frame.x = addressLabel->frame().x + addressLabel->frame().width + 5;
    finishTimeLabel->setFrame(frame);
}

// ---- The list

void QHActivityManageViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("活动管理");
    limit_ = OrdinaryUserLimit::make(weak_from_this());
    dic = currentUser()->mustParameters();
    if (!dic.is_object()) dic = Json::object();
    tableView = makeMicrositeTable(shared_from_this(), kBarHeight, kMicrositeAddButtonHeight);
    tableView->setSeparatorInset(ui::EdgeInsets{0, 0, 0, 0});
    tableView->setBounces(false);
    view()->addSubview(tableView);
    std::weak_ptr<QHActivityManageViewController> weakSelf =
        std::static_pointer_cast<QHActivityManageViewController>(shared_from_this());
    editBtn = addMicrositeAddButton(*view(), [weakSelf] {
        if (auto self = weakSelf.lock()) self->addAction();
    });
    ui::PendingContent::add(shared_from_this(), [weakSelf] {
        auto self = weakSelf.lock();
        return !self || !self->loading_;
    });
    loadActivityList();
}

void QHActivityManageViewController::viewWillDisappear(bool animated) {
    QHBaseViewController::viewWillDisappear(animated);
    if (tableView) tableView->setEditing(false, false);
}

void QHActivityManageViewController::loadActivityList() {
    loading_ = true;
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    Json parameters = dic;
    parameters["action"] = "list";
    (void)HTTPManager::get_activityList(
        parameters,
        guarded([this](bool, const api::Message&, const Json& data) {
            loading_ = false;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(view());
            dataArray = data.is_array() ? data : Json::array();
            tableView->reloadData();
        }),
        guarded([this](bool shown, const api::Message& message) {
            loading_ = false;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(view());
            if (shown) HdMsgBox::sharedInstance()->showHUDTextOnly(message, 2, view());
        }));
}

void QHActivityManageViewController::addAction() {
    if (limit_->refuses(dataArray.size())) return;
    auto navigation = navigationController();
    if (!navigation) return;
    auto editor = std::make_shared<QHEditActivityViewController>();
    editor->delegate = std::dynamic_pointer_cast<QHEditRecruitViewControllerDelegate>(shared_from_this());
    editor->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(editor, true);
}

void QHActivityManageViewController::editActivityViewControllerSaveSuccess(QHEditActivityViewController&) {
    loadActivityList();
}

int64_t QHActivityManageViewController::numberOfRows(ui::TableView&, int64_t) { return int64_t(dataArray.size()); }

ui::TableViewCellPtr QHActivityManageViewController::cellForRow(ui::TableView& table, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QHActivityManageCell>(table.dequeueReusableCell("QHActivityManageCell"));
    if (!cell) cell = std::make_shared<QHActivityManageCell>();
    cell->dict = micrositeRecordAt(dataArray, indexPath);
    cell->updateData();
    return cell;
}

void QHActivityManageViewController::didSelectRow(ui::TableView& table, const ui::IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
}

void QHActivityManageViewController::commitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle style,
                                                        const ui::IndexPath& indexPath) {
    if (style != ui::TableViewCellEditingStyle::Delete || size_t(indexPath.row) >= dataArray.size()) return;
    const Json record = dataArray[size_t(indexPath.row)];
    // An activity without its id cannot be named to the server; nothing is sent for it.
    if (!record.is_object() || !record.contains("h_id") || record["h_id"].is_null()) {
        tableView->setEditing(false, true);
        return;
    }
    const int64_t row = indexPath.row;
    dataArray.erase(dataArray.begin() + row);
    (void)tableView->deleteRows({indexPath}, ui::TableViewRowAnimation::Automatic);
    Json parameters = dic;
    parameters["action"] = "delete";
    parameters["h_ids"] = JsonData::jsonStringForObj(Json::array({record["h_id"]})).value_or("[]");
    (void)HTTPManager::get_activity_delete(
        parameters,
        guarded([this](bool, const api::Message&) { tableView->reloadData(); }),
        guarded([this, record, row](bool shown, const api::Message& message) {
            // The server kept the activity: it comes back where it stood, unless a reload in
            // the meantime brought it back already.
            const bool present = std::any_of(dataArray.begin(), dataArray.end(), [&](const Json& other) {
                return other.is_object() && other.value("h_id", Json()) == record["h_id"];
            });
            if (!present) dataArray.insert(dataArray.begin() + std::min<int64_t>(row, int64_t(dataArray.size())), record);
            tableView->reloadData();
            if (shown) showHttpRequestFailMessage(message);
            else HdMsgBox::sharedInstance()->hideAllHUDsInView(view());
        }));
}

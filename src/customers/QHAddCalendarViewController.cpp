#include "customers/QHAddCalendarViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "customers/CustomerRecords.h"
#include "customers/RecordForm.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/QHLabelValueCell.h"
#include "foundation/QHTextViewCell.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Text.h"
#include "platform/render/Image.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Pickers.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextInput.h"
#include "tools/Extensions/UIColorAdditions.h"

namespace {

std::string reminderText(const Json& parameters) {
    switch (intValue(parameters, "type_id")) {
        case 1: return "提前一天提醒我";
        case 2: return "提前三小时提醒我";
        default: return "设置提醒时间";
    }
}
}  // namespace

std::shared_ptr<QHAddCalendarViewController> QHAddCalendarViewController::self() {
    return std::static_pointer_cast<QHAddCalendarViewController>(shared_from_this());
}

void QHAddCalendarViewController::setScreenValue(const std::string& key, const Json& value) {
    customers::takeRecordFormValue(key, value, userDict, dict);
}

void QHAddCalendarViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::white());
    setNavigationBarRightButtonTitle("保存");
    timeString.clear();
    dictionary = mustParameters();
    if (dict) {
        setTitleString("编辑日程安排");
        if (dict->is_object())
            dictionary.update(*dict);
        dictionary["action"] = "edit";
    } else {
        setTitleString("添加日程安排");
        dictionary["action"] = "add";
        dictionary["address_book_id"] = longValue(userDict, "id");
        dictionary["can_time"] = core::formatDate(core::now(), "yyyy-MM-dd HH:mm:ss");
    }

    table = customers::addFormTable(*this, std::static_pointer_cast<ui::TableViewDataSource>(self()),
                                    std::static_pointer_cast<ui::TableViewDelegate>(self()));
    table->setTableFooterView(std::make_shared<ui::View>());

    dataView = customers::addDateSheet(*this, std::static_pointer_cast<DataPickerViewDelegate>(self()));

    std::weak_ptr<QHAddCalendarViewController> weak = self();
    observers_.push_back(core::NotificationCenter::defaultCenter().addObserver(
        ui::kTextViewTextDidChangeNotification, [weak](const core::Notification& note) {
            auto form = weak.lock();
            if (!form) return;
            auto shown = form->textView_.lock();
            if (shown && ui::isNotificationFrom(note.object, shown.get())) form->getTalkInfo();
        }));
}

double QHAddCalendarViewController::heightForRow(ui::TableView&, const ui::IndexPath& indexPath) {
    return indexPath.row == 1 ? QHTextViewCell::cellForHeight() : 50;
}

ui::TableViewCellPtr QHAddCalendarViewController::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    const double width = ui::Screen::size().width;
    if (indexPath.row == 0) return customers::customerNameCell(userDict, "cell0");
    if (indexPath.row == 1) {
        auto cell = std::dynamic_pointer_cast<QHTextViewCell>(tableView.dequeueReusableCell("QHTextViewCell"));
        if (!cell) {
            cell = std::make_shared<QHTextViewCell>(ui::TableViewCellStyle::Default, "QHTextViewCell");
            cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
            auto label = cell->txtLabel->frame();
            label.width = 60;
            cell->txtLabel->setFrame(label);
            cell->txtLabel->setText("日程详情");
            cell->textView->setFrame({label.maxX() + 10, 10, width - label.maxX() - 20, 80});
            cell->textView->returnKeyType = ui::ReturnKeyType::Done;
            cell->textView->delegate = std::static_pointer_cast<ui::TextViewDelegate>(self());
            textView_ = cell->textView;
        }
        if (!cell->textView->isEditing()) {
            const std::string content = customers::text(dictionary, "content");
            const bool blank = !notEmpty(content);
            cell->textView->setText(blank ? kPlaceholder : content);
            cell->textView->setTextColor(blank ? UIColor::colorWithRedi(153, 153, 153) : UIColor::colorWithRedi(43, 43, 43));
        }
        return cell;
    }
    auto cell = std::make_shared<QHLabelValueCell>(ui::TableViewCellStyle::Default,
                                                   indexPath.row == 2 ? "QHLabelValueCell2" : "QHLabelValueCell3");
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto label = cell->txtLabel->frame();
    label.width = 60;
    cell->txtLabel->setFrame(label);
    auto value = cell->valueLabel->frame();
    value.x = label.maxX() + 10;
    value.width = width - value.x - 40;
    cell->valueLabel->setFrame(value);
    cell->valueLabel->setTextAlignment(ui::TextAlignment::Left);
    cell->arrowImg->setImage(render::Image::named("common_down_arrow"));
    cell->arrowImg->setFrame({width - 30, (50 - 15) / 2.0, 15, 15});
    cell->arrowImg->setHidden(false);
    if (indexPath.row == 2) {
        cell->txtLabel->setText("拜访时间");
        const std::string time = customers::text(dictionary, "can_time");
        cell->valueLabel->setText(notEmpty(time) ? time : "请选择时间");
    } else {
        cell->txtLabel->setText("设置提醒");
        cell->valueLabel->setText(reminderText(dictionary));
    }
    return cell;
}

void QHAddCalendarViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    if (indexPath.row == 2) startTimePick();
    else if (indexPath.row == 3) chooseReminder();
}

// --- The visit time

void QHAddCalendarViewController::slideDateSheet(bool up, std::function<void()> done) {
    customers::slideDateSheet(*this, dataView, up, std::move(done));
}

void QHAddCalendarViewController::startTimePick() {
    view()->endEditing(true);
    isTimeOK = false;
    timeString.clear();
    dataView->datePicker->setDate(core::now());
    dataView->datePicker->datePickerMode = ui::DatePickerMode::Date;
    slideDateSheet(true);
}

void QHAddCalendarViewController::dataPickerViewSelectDate(const std::string& date) {
    if (!isTimeOK) {
        timeString += date;
        dataView->datePicker->datePickerMode = ui::DatePickerMode::Time;
        isTimeOK = true;
        return;
    }
    timeString += " " + date + ":00";
    dictionary["can_time"] = timeString;
    table->reloadData();
    isTimeOK = false;
    std::weak_ptr<QHAddCalendarViewController> weak = self();
    slideDateSheet(false, [weak] {
        // A new pick started meanwhile keeps what it has put together.
        if (auto form = weak.lock(); form && !form->isTimeOK) form->timeString.clear();
    });
}

void QHAddCalendarViewController::dataPickerViewcancelBtnClick() {
    isTimeOK = false;
    timeString.clear();
    slideDateSheet(false);
}

// --- The reminder

void QHAddCalendarViewController::chooseReminder() {
    view()->endEditing(true);
    auto shown = std::make_shared<ui::AlertView>("设置提醒", "", std::weak_ptr<ui::AlertViewDelegate>(), std::string("取消"),
                                                 std::vector<std::string>{"提前一天提醒我", "提前三小时提醒我"});
    shown->setTag(kReminderAlertTag);
    std::weak_ptr<QHAddCalendarViewController> weak = self();
    shown->onClick = [weak](ui::AlertView& alert, int64_t index) {
        auto form = weak.lock();
        if (!form || index == alert.cancelButtonIndex()) return;
        form->dictionary["type_id"] = index == 1 ? 1 : 2;
        form->table->reloadData();
    };
    shown->show();
}

// --- The description

void QHAddCalendarViewController::textViewDidBeginEditing(ui::TextView& view) { kDescription.begin(view); }

bool QHAddCalendarViewController::shouldChangeText(ui::TextView& view, ui::TextRange range, const std::string& replacement) {
    return kDescription.accepts(view, range, replacement);
}

void QHAddCalendarViewController::getTalkInfo() {
    if (auto shown = textView_.lock()) dictionary["content"] = kDescription.take(*shown);
}

void QHAddCalendarViewController::textViewDidEndEditing(ui::TextView& view) { kDescription.end(view); }

// --- Save

void QHAddCalendarViewController::navigationBarRightButtonPressed(ui::Control*) {
    if (saving_) return;
    view()->endEditing(true);
    const std::string content = customers::text(dictionary, "content");
    if (content == kPlaceholder || !notEmpty(content)) {
        customers::showNotice("请输入日程详情描述");
        return;
    }
    saving_ = true;
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    std::weak_ptr<QHAddCalendarViewController> weak = self();
    (void)HTTPManager::address_book_plan(
        dictionary,
        [weak](bool, const api::Message&, const Json&) {
            auto form = weak.lock();
            if (!form) return;
            form->saving_ = false;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(form->view());
            core::NotificationCenter::defaultCenter().post("NSNotification_RemindCare_ShouldUpdate");
            if (auto navigation = form->navigationController()) navigation->popViewController(true);
        },
        [weak](bool, const api::Message& message) {
            auto form = weak.lock();
            if (!form) return;
            form->saving_ = false;
            form->showHttpRequestFailMessage(message);
        });
}

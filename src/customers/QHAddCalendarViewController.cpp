#include "customers/QHAddCalendarViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "customers/CustomerRecords.h"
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
constexpr double kSheetHeight = 256;
constexpr double kSlide = 0.35;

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
    if (key == "userDict" && value.is_object()) userDict = value;
    else if (key == "dict" && value.is_object()) dict = value;
}

void QHAddCalendarViewController::alert(const std::string& message) {
    auto shown = std::make_shared<ui::AlertView>("提示", message, std::weak_ptr<ui::AlertViewDelegate>(), std::nullopt,
                                                 std::vector<std::string>{"确定"});
    shown->show();
}

void QHAddCalendarViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::white());
    setNavigationBarRightButtonTitle("保存");
    const auto screen = ui::Screen::size();
    timeString.clear();
    dictionary = customers::mustParameters();
    if (dict) {
        setTitleString("编辑日程安排");
        if (dict->is_object())
            for (auto it = dict->begin(); it != dict->end(); ++it) dictionary[it.key()] = it.value();
        dictionary["action"] = "edit";
    } else {
        setTitleString("添加日程安排");
        dictionary["action"] = "add";
        dictionary["address_book_id"] = longValue(userDict, "id");
        dictionary["can_time"] = core::formatDate(core::now(), "yyyy-MM-dd HH:mm:ss");
    }

    table = std::make_shared<ui::TableView>(ui::Rect{0, 64, screen.width, screen.height - 64}, ui::TableViewStyle::Plain);
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self()));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self()));
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(ui::Color::clear());
    table->setTableFooterView(std::make_shared<ui::View>());
    view()->addSubview(table);

    dataView = DataPickerView::make({0, screen.height, screen.width, kSheetHeight});
    dataView->datePicker->datePickerMode = ui::DatePickerMode::Date;
    dataView->setBackgroundColor(ui::Color::white());
    dataView->delegate = std::static_pointer_cast<DataPickerViewDelegate>(self());
    view()->addSubview(dataView);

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
    if (indexPath.row == 0) {
        auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "cell0");
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        auto name = std::make_shared<ui::Label>(ui::Rect{20, 0, width - 40, 49});
        name->setFont(customers::appFont(18));
        name->setTextColor(UIColor::colorWithHexString("0088fb"));
        name->setText(customers::text(userDict, "name"));
        cell->contentView()->addSubview(name);
        auto line = std::make_shared<ui::View>(ui::Rect{0, 49, width, 1});
        line->setBackgroundColor(UIColor::colorWithRedi(203, 203, 203));
        cell->contentView()->addSubview(line);
        return cell;
    }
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
    const auto screen = ui::Screen::size();
    auto sheet = dataView;
    const ui::Rect frame{0, up ? screen.height - kSheetHeight : screen.height, screen.width, kSheetHeight};
    view()->bringSubviewToFront(sheet);
    ui::animate(kSlide, [sheet, frame] { sheet->setFrame(frame); }, [done](bool) {
        if (done) done();
    });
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

void QHAddCalendarViewController::textViewDidBeginEditing(ui::TextView& view) {
    if (view.text() == kPlaceholder) view.setText("");
    view.setTextColor(UIColor::colorWithRedi(43, 43, 43));
}

bool QHAddCalendarViewController::shouldChangeText(ui::TextView& view, ui::TextRange range, const std::string& replacement) {
    if (replacement == "\n") {
        view.resignFirstResponder();
        return false;
    }
    if (range.length == 0 && core::utf16Length(view.text()) + core::utf16Length(replacement) > kMaxCharacters) {
        alert("最多只能输入200个字符");
        return false;
    }
    return true;
}

void QHAddCalendarViewController::getTalkInfo() {
    auto shown = textView_.lock();
    if (!shown) return;
    const std::string text = shown->text();
    if (core::utf16Length(text) <= kMaxCharacters) {
        dictionary["content"] = text;
        return;
    }
    // Cut at whole characters: a pair split at the limit goes as a whole.
    const std::string kept = core::utf16Prefix(text, kMaxCharacters);
    shown->setText(kept);
    dictionary["content"] = kept;
    alert("最多只能输入200个字符");
}

void QHAddCalendarViewController::textViewDidEndEditing(ui::TextView& view) {
    if (notEmpty(view.text())) return;
    view.setText(kPlaceholder);
    view.setTextColor(UIColor::colorWithRedi(153, 153, 153));
}

// --- Save

void QHAddCalendarViewController::navigationBarRightButtonPressed(ui::Control*) {
    if (saving_) return;
    view()->endEditing(true);
    const std::string content = customers::text(dictionary, "content");
    if (content == kPlaceholder || !notEmpty(content)) {
        alert("请输入日程详情描述");
        return;
    }
    saving_ = true;
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    std::weak_ptr<QHAddCalendarViewController> weak = self();
    HTTPManager::address_book_plan(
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

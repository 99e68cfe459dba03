/*
 * Runs two table pages whose switches write settings straight away, with no separate save button.
 * The first shows the system's notification permission and passes the sound and vibration switches
 * on to the global model. The second keeps its quiet hours in one JSON object, loaded from the
 * user defaults when the view loads and written back whole after each change. Its time rows share
 * one picker sheet: a tap notes the row and slides the sheet up, and the picked time comes back
 * through the picker's delegate, is stored under that row's key and redrawn. Cell callbacks hold
 * their page weakly.
 */
#include "profile/ReminderScreens.h"

#include <nlohmann/json.hpp>

#include "foundation/GlobalModel.h"
#include "foundation/JsonData.h"
#include "foundation/QHLabelSwitchCell.h"
#include "foundation/QHLabelValueCell.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Label.h"
#include "platform/ui/Pickers.h"
#include "platform/ui/Screen.h"
#include "shell/AppDelegate.h"

namespace {

// Returns the table without placing it, so each page can set itself as data source and delegate
// first. The height is reduced by the same 64 as the top offset, so the table ends at the screen's
// bottom: a screen 800 high gives a table 736 high.
std::shared_ptr<ui::TableView> makeTable(ui::ViewController& page) {
    const auto screen = ui::Screen::size();
    auto table = std::make_shared<ui::TableView>(ui::Rect{0, 64, screen.width, screen.height - 64}, ui::TableViewStyle::Plain);
    table->setBackgroundColor(ui::Color::clear());
    table->setTableFooterView(std::make_shared<ui::View>());
    (void)page;
    return table;
}

}  // namespace

// ---- New message reminders.

bool QHNewMessageRemindViewController::isPushOn() {
    const auto& application = ui::Application::shared();
    // One allowed kind of notification is enough to count as on; only an empty set of types counts
    // as off.
    return application.currentUserNotificationSettings().types != ui::UserNotificationNone;
}

void QHNewMessageRemindViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("新消息提醒");
    table = makeTable(*this);
    auto self = std::static_pointer_cast<QHNewMessageRemindViewController>(shared_from_this());
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    view()->addSubview(table);
}

ui::TableViewCellPtr QHNewMessageRemindViewController::cellForRow(ui::TableView&, const ui::IndexPath& path) {
    // A new cell is made for each request instead of a reused one, so a switch never carries a
    // second target left over from another row.
    auto cell = std::make_shared<QHLabelSwitchCell>(ui::TableViewCellStyle::Default, "");
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    static const char* const kTitles[] = {"新消息通知(系统-设置-通知)", "声音", "震动"};
    cell->txtLabel->setText(path.row >= 0 && path.row < 3 ? kTitles[path.row] : "");
    if (path.row == 0) {
        auto frame = cell->txtLabel->frame();
        frame.width = ui::Screen::size().width - 100;
        cell->txtLabel->setFrame(frame);
        cell->onSwitch->setOn(isPushOn());
        // The permission is changed in the system settings only.
        cell->onSwitch->setUserInteractionEnabled(false);
    } else {
        cell->onSwitch->setOn(path.row == 1 ? GlobalModel::isOpenSystemMessageSound() : GlobalModel::isOpenSystemMessageVibrate());
    }
    // The page holds the table, so a strong pointer in a cell's callback could keep the page alive
    // in a circle. The row is copied because the path is only a reference into this call.
    std::weak_ptr<QHNewMessageRemindViewController> weak =
        std::static_pointer_cast<QHNewMessageRemindViewController>(shared_from_this());
    const int64_t row = path.row;
    cell->onSwitch->addTarget(
        [weak, row](ui::Control& sender) {
            if (auto page = weak.lock()) page->switchChange(row, static_cast<ui::Switch&>(sender).isOn());
        },
        ui::ValueChanged);
    return cell;
}

// Row 0 matches neither test and changes nothing; its switch only mirrors the system permission.
void QHNewMessageRemindViewController::switchChange(int64_t row, bool on) {
    if (row == 1) GlobalModel::setOpenSystemMessageSound(on);
    if (row == 2) GlobalModel::setOpenSystemMessageVibrate(on);
}

// ---- Quiet hours.

std::string QHDNDModelViewController::storeKey() {
    auto delegate = sharedAppDelegate();
    // Without a delegate, a model or a user id the key falls back to plain "Disturb_", while user
    // 42 gets "Disturb_42".
    const auto userid = delegate && delegate->globalModel ? delegate->globalModel->userid : std::nullopt;
    return "Disturb_" + userid.value_or("");
}

void QHDNDModelViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("勿扰模式");
    dictionary = core::UserDefaults::standard().objectForKey(storeKey());
    // Nothing stored yet, or a value of another type, becomes an empty object. Later writes by key
    // rely on this, since indexing an array or a text by name throws.
    if (!dictionary.is_object()) dictionary = Json::object();
    table = makeTable(*this);
    auto self = std::static_pointer_cast<QHDNDModelViewController>(shared_from_this());
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    view()->addSubview(table);
    const auto screen = ui::Screen::size();
    // The sheet starts with its top at the screen's height, just below the visible area, and is
    // added after the table so that it slides up over it.
    dataView = DataPickerView::make({0, screen.height, screen.width, 256});
    dataView->datePicker->datePickerMode = ui::DatePickerMode::Time;
    dataView->delegate = std::weak_ptr<DataPickerViewDelegate>(self);
    view()->addSubview(dataView);
}

ui::TableViewCellPtr QHDNDModelViewController::cellForRow(ui::TableView&, const ui::IndexPath& path) {
    if (path.row == 0) {
        auto cell = std::make_shared<QHLabelSwitchCell>(ui::TableViewCellStyle::Default, "");
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        cell->txtLabel->setText("勿扰模式");
        cell->onSwitch->setOn(longValue(dictionary, "on") != 0);
        std::weak_ptr<QHDNDModelViewController> weak = std::static_pointer_cast<QHDNDModelViewController>(shared_from_this());
        cell->onSwitch->addTarget(
            [weak](ui::Control& sender) {
                if (auto page = weak.lock()) page->onSwitchChange(static_cast<ui::Switch&>(sender).isOn());
            },
            ui::ValueChanged);
        return cell;
    }
    auto cell = std::make_shared<QHLabelValueCell>(ui::TableViewCellStyle::Default, "");
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->txtLabel->setText(path.row == 1 ? "开始时间" : "结束时间");
    // A time that was never picked shows as empty text.
    cell->valueLabel->setText(strValue(dictionary, path.row == 1 ? "beg_time" : "end_time", ""));
    return cell;
}

void QHDNDModelViewController::save() { core::UserDefaults::standard().setObject(storeKey(), dictionary); }

bool QHDNDModelViewController::isSheetShown() const { return dataView->isUp(); }

void QHDNDModelViewController::moveSheet(bool up) { dataView->slide(up); }

void QHDNDModelViewController::onSwitchChange(bool on) {
    // Switching off also closes an open picker, since times can be chosen only while quiet hours
    // are on. The stored times stay, so switching on again brings them back.
    if (!on) moveSheet(false);
    dictionary["on"] = on;
    save();
}

void QHDNDModelViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& path) {
    tableView.deselectRow(path, true);
    // Row 0 is worked by its switch, and the time rows do nothing while quiet hours are off.
    if (path.row == 0 || longValue(dictionary, "on") == 0) return;
    timeIndex = path.row;
    moveSheet(true);
}

// timeIndex still holds the tapped row, which decides the key: 1 writes "beg_time", 2 writes
// "end_time". The text is stored as the picker gives it, with no check that the start comes before
// the end.
void QHDNDModelViewController::dataPickerViewSelectDate(const std::string& date) {
    if (timeIndex == 1) dictionary["beg_time"] = date;
    if (timeIndex == 2) dictionary["end_time"] = date;
    save();
    table->reloadData();
    moveSheet(false);
}

void QHDNDModelViewController::dataPickerViewcancelBtnClick() { moveSheet(false); }

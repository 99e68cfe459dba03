// What the record form does with taps, choices and the save.
#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "customers/CustomerRecords.h"
#include "customers/QHAddCustomerInfoViewController.h"
#include "customers/RecordForm.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "platform/core/Text.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Animation.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Popup.h"
#include "platform/ui/Screen.h"
#include "web/QHMapWebViewController.h"

namespace {
// Must match the section number cellForRow uses for phone rows, or rows would be inserted and
// deleted in the wrong section.
constexpr int64_t kPhoneSection = 1;
}  // namespace

void QHAddCustomerInfoViewController::alert(const std::string& message) { customers::showNotice(message); }

// --- Phone rows

void QHAddCustomerInfoViewController::addBtnClick() {
    // Four is the length of `kPhoneKeys`. Returning here also keeps `kPhoneKeys[phoneCount]` below
    // within the array.
    if (phoneCount >= 4) {
        alert("最多添加四个手机号码");
        return;
    }
    // A key freed by a delete first, else the key of the new row's place, else any unbound one.
    auto bound = [this](const std::string& key) {
        return std::find(phoneKeys_.begin(), phoneKeys_.end(), key) != phoneKeys_.end();
    };
    std::string key;
    // Freed keys are tried oldest first, and those bound again in the meantime are dropped. With
    // rows `phone`, `phone1`, `phone2`, deleting the middle one and adding another gives `phone`,
    // `phone2`, `phone1`.
    while (!freedKeys_.empty() && key.empty()) {
        if (!bound(freedKeys_.front())) key = freedKeys_.front();
        freedKeys_.erase(freedKeys_.begin());
    }
    // The key of the new row's place may be taken when an edited record had gaps. With `phone` and
    // `phone2` bound, place 2 is `phone2`, so the search below settles on `phone1`.
    if (key.empty() && !bound(kPhoneKeys[phoneCount])) key = kPhoneKeys[phoneCount];
    for (const char* candidate : kPhoneKeys)
        if (key.empty() && !bound(candidate)) key = candidate;
    // At most three keys are bound here, so one of the four has been found. Key and count are both
    // updated before insertRows, because the table asks for the new row count and cell while
    // inserting.
    phoneKeys_.push_back(key);
    ++phoneCount;
    (void)table->insertRows({ui::IndexPath{kPhoneSection, phoneCount - 1}}, ui::TableViewRowAnimation::Automatic);
    if (headView) headView->setHidden(phoneCount > 3);
}

void QHAddCustomerInfoViewController::deleteBtnClick(int64_t row) {
    if (phoneCount <= 1) {
        alert("至少保留一个手机号码");
        return;
    }
    // The row is checked before it is used as an index; one outside the shown rows changes
    // nothing.
    if (row < 0 || row >= phoneCount) return;
    const std::string key = phoneKeys_[size_t(row)];
    // Clearing the value keeps the deleted number out of the saved record, and a later row that
    // takes over this key starts empty.
    objectDict[key] = "";
    phoneKeys_.erase(phoneKeys_.begin() + row);
    freedKeys_.push_back(key);
    --phoneCount;
    (void)table->deleteRows({ui::IndexPath{kPhoneSection, row}}, ui::TableViewRowAnimation::Automatic);
    if (headView) headView->setHidden(phoneCount > 3);
}

// --- Choices

void QHAddCustomerInfoViewController::showChoiceAlert(const std::string& title, const std::vector<std::string>& buttons,
                                                      std::function<void(int64_t)> chosen) {
    auto shown = std::make_shared<ui::AlertView>(title, "", std::weak_ptr<ui::AlertViewDelegate>(), std::string("取消"),
                                                 buttons);
    std::weak_ptr<QHAddCustomerInfoViewController> weak = self();
    shown->onClick = [weak, chosen](ui::AlertView& alert, int64_t index) {
        auto form = weak.lock();
        // Cancel leaves the record unchanged. The locked pointer also keeps the form alive while
        // `chosen` runs, which matters because didSelectRow passes callbacks that refer directly
        // to `objectDict`.
        if (!form || index == alert.cancelButtonIndex()) return;
        chosen(index);
        form->table->reloadData();
    };
    shown->show();
}

void QHAddCustomerInfoViewController::showChoiceList(const std::string& title, const std::vector<std::string>& items) {
    view()->endEditing(true);
    // One list view serves both the source and the income choice, so title and items are replaced
    // before it is shown.
    alertTable->setTitle(title);
    alertTable->setItems(items);
    ui::Popup::present(*this, alertTable, ui::PopupAnimation::Fade, true);
}

void QHAddCustomerInfoViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    // The list reports only an index, so the tapped row is remembered for
    // didSelectAlertTableViewAtIndex to decide which key to write.
    editIndexPath = indexPath;
    auto& record = objectDict;
    if (indexPath.section == 0) {
        if (indexPath.row == 1) {
            showChoiceAlert("选择性别", {"男", "女"}, [&record](int64_t index) { record["sex"] = index == 1 ? "男" : "女"; });
        } else if (indexPath.row == 2) {
            view()->endEditing(true);
            slideDateSheet(true);
        } else if (indexPath.row == 3) {
            showChoiceList("客户来源", customerFromArray);
        }
    } else if (indexPath.section == 2) {
        if (indexPath.row == 1) {
            showChoiceAlert("是否签约", {"是", "否"}, [&record](int64_t index) { record["is_signed"] = index == 1 ? 2 : 1; });
        } else if (indexPath.row == 2) {
            // The button index is stored as the grade: the third button, "C类", stores 3, which
            // labelValueCell turns back into the letter C.
            showChoiceAlert("客户类型", {"A类", "B类", "C类", "D类"}, [&record](int64_t index) { record["type_id"] = index; });
        } else if (indexPath.row == 3) {
            view()->endEditing(true);
            const std::string hobby = customers::text(objectDict, "hobby");
            if (!hobby.empty()) {
                std::vector<std::string> tags;
                size_t start = 0;
                // The loop ends only after pushing the piece behind the last comma. For "音乐,瑜伽"
                // the first pass takes the text before the comma, and the second finds no comma,
                // takes the rest and stops. Text without a comma gives one tag.
                for (size_t comma = hobby.find(','); ; comma = hobby.find(',', start)) {
                    tags.push_back(hobby.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
                    if (comma == std::string::npos) break;
                    start = comma + 1;
                }
                tagView->setExistedItems(tags);
            }
            ui::Popup::present(*this, tagView, ui::PopupAnimation::SlideFromBottom, true, ui::PopupPosition::Bottom);
        } else if (indexPath.row == 4) {
            showChoiceList("年收入", yearIncome);
        }
    }
}

void QHAddCustomerInfoViewController::didSelectAlertTableViewAtIndex(int64_t index) {
    std::weak_ptr<QHAddCustomerInfoViewController> weak = self();
    // The choice is written once the popup has been dismissed, so the form is held weakly and may
    // be gone by then. The index is stored unchanged, and labelValueCell reads it as a position in
    // the same list.
    ui::Popup::dismiss(*this, ui::PopupAnimation::Fade, [weak, index] {
        auto form = weak.lock();
        if (!form || !form->editIndexPath) return;
        const auto path = *form->editIndexPath;
        if (path.section == 0 && path.row == 3) form->objectDict["source_id"] = index;
        else if (path.section == 2 && path.row == 4) form->objectDict["income_id"] = index;
        form->table->reloadData();
    });
}

void QHAddCustomerInfoViewController::dismissAlertTableView() { ui::Popup::dismiss(*this, ui::PopupAnimation::Fade); }

void QHAddCustomerInfoViewController::didSubmitCustomerTagView(const std::vector<std::string>& tags) {
    std::string hobby;
    // Joins the tags with commas, the form didSelectRow splits again. No tags gives an empty
    // string, and the row goes back to its placeholder.
    for (const auto& tag : tags) hobby += (hobby.empty() ? "" : ",") + tag;
    objectDict["hobby"] = hobby;
    table->reloadData();
    ui::Popup::dismiss(*this, ui::PopupAnimation::SlideFromBottom);
}

void QHAddCustomerInfoViewController::dismissCustomerTagView() {
    ui::Popup::dismiss(*this, ui::PopupAnimation::SlideFromBottom);
}

void QHAddCustomerInfoViewController::slideDateSheet(bool up) { dataView->slide(up); }

void QHAddCustomerInfoViewController::dataPickerViewSelectDate(const std::string& date) {
    objectDict["birthday"] = date;
    table->reloadData();
    slideDateSheet(false);
}

void QHAddCustomerInfoViewController::dataPickerViewcancelBtnClick() { slideDateSheet(false); }

// --- Keyboard

void QHAddCustomerInfoViewController::textFieldDidBeginEditing(ui::TextField& field) {
    // The returned offset is kept so that textFieldShouldReturn can scroll the table back to it.
    contentoffset = customers::liftRowOfField(*table, field);
}

bool QHAddCustomerInfoViewController::textFieldShouldReturn(ui::TextField& field) {
    field.resignFirstResponder();
    table->setContentOffset(contentoffset, true);
    return true;
}

// --- Address and photo

void QHAddCustomerInfoViewController::addPointClick() {
    auto page = std::make_shared<QHMapWebViewController>();
    page->type = 0;
    page->delegate = std::static_pointer_cast<QHMapWebViewControllerDelegate>(self());
    customers::pushScreen(page, navigationController());
}

void QHAddCustomerInfoViewController::getMapWebViewAddress(const Json& address) {
    if (!address.is_object()) return;
    // A missing key or a value that can't be converted gives empty text. All three address keys
    // are thus replaced together, and old coordinates can't remain beside a new address.
    auto textOf = [&address](const char* key) {
        auto found = address.find(key);
        if (found == address.end()) return std::string();
        return json_convert::toText(*found).value_or("");
    };
    objectDict["address_lon"] = textOf("longitude");
    objectDict["address_lat"] = textOf("latitude");
    objectDict["address_info"] = textOf("address");
    table->reloadData();
}

void QHAddCustomerInfoViewController::addPicBtnClick() { openImagePicker(); }

void QHAddCustomerInfoViewController::imagePickDone(const std::string& path, const ui::ImagePtr&, const std::string& name) {
    Json parameters = mustParameters();
    parameters["file"] = Json::array({path});
    parameters["imageName"] = name;
    std::weak_ptr<QHAddCustomerInfoViewController> weak = self();
    (void)HTTPManager::ufiles(
        parameters,
        [weak](bool, const api::Message&, const Json& data) {
            auto form = weak.lock();
            // An answer that isn't a list, or is an empty one, leaves the current photo in place.
            if (!form || !data.is_array() || data.empty()) return;
            // The list is stored as JSON text, so `photos` is a string inside the record, as it is
            // in a new record.
            form->objectDict["photos"] = JsonData::jsonStringForObj(data).value_or("");
            form->table->reloadData();
        },
        [weak](bool, const api::Message& message) {
            if (auto form = weak.lock()) form->showHttpRequestFailMessage(message);
        });
}

// --- Save

std::optional<std::string> QHAddCustomerInfoViewController::checkRecord() const {
    const std::string name = customers::text(objectDict, "name");
    if (!notEmpty(name)) return "姓名不能为空";
    // The length counts UTF-16 units: four common Chinese characters pass, while a rare one
    // outside the basic plane counts as two.
    if (core::utf16Length(name) >= 5) return "姓名最长只能是4个汉字";
    std::vector<std::string> numbers;
    // All four keys are read, not just those with a row, because the save sends all four.
    for (const char* key : kPhoneKeys) {
        const std::string number = customers::text(objectDict, key);
        if (notEmpty(number)) numbers.push_back(number);
    }
    if (numbers.empty()) return "请至少输入一个手机号码";
    // A set drops repeats, so three numbers with two alike leave a size of 2 against 3. Numbers
    // are compared as exact text.
    if (std::set<std::string>(numbers.begin(), numbers.end()).size() != numbers.size()) return "请勿重复添加手机号码";
    for (const auto& number : numbers)
        if (!GlobalModel::checkPhone(number)) return "请确认手机号码输入正确";
    return std::nullopt;
}

// Closes the gaps that deleted or empty rows leave. With only `phone1` = A and `phone3` = B
// filled, the result is `phone` = A, `phone1` = B and the other two empty. The numbers are
// collected first, so that writing a key can't overwrite one not yet read.
void QHAddCustomerInfoViewController::compactPhones() {
    std::vector<std::string> numbers;
    for (const char* key : kPhoneKeys) {
        const std::string number = customers::text(objectDict, key);
        if (notEmpty(number)) numbers.push_back(number);
    }
    for (size_t i = 0; i < 4; ++i) objectDict[kPhoneKeys[i]] = i < numbers.size() ? numbers[i] : "";
}

void QHAddCustomerInfoViewController::navigationBarRightButtonPressed(ui::Control*) {
    // A second tap while a request is running is ignored, so the record isn't sent twice. Both
    // callbacks clear the flag, which allows another try after a failure.
    if (saving_) return;
    view()->endEditing(true);
    if (auto failed = checkRecord()) {
        alert(*failed);
        return;
    }
    // Runs only after the checks pass, so a rejected record keeps its numbers under the keys its
    // rows show. It has to come before the record is turned into text, or the gaps would be sent.
    compactPhones();
    // The record travels as JSON text holding a list with one object, not as a nested object.
    dictionary["Object"] = JsonData::jsonStringForObj(Json::array({objectDict})).value_or("[]");
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    saving_ = true;
    std::weak_ptr<QHAddCustomerInfoViewController> weak = self();
    (void)HTTPManager::address_bookv5(
        dictionary,
        [weak](bool, const api::Message&, const Json&) {
            auto form = weak.lock();
            if (!form) return;
            form->saving_ = false;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(form->view());
            // Set after the request has gone out, so this key reaches the listeners of the
            // notification below but isn't part of what was sent.
            form->objectDict["isOff"] = false;
            auto& center = core::NotificationCenter::defaultCenter();
            center.post("NSNotification_Customer_AddSuccess", form->objectDict);
            center.post("NSNotification_RemindCare_ShouldUpdate");
            if (auto navigation = form->navigationController()) navigation->popViewController(true);
        },
        [weak](bool, const api::Message& message) {
            auto form = weak.lock();
            if (!form) return;
            form->saving_ = false;
            form->showHttpRequestFailMessage(message);
        });
}

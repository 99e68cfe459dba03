/*
 * Runs a form that adds or edits one customer record, with its titles, optional description and
 * save request supplied by a Setup. All input gathers in dictionary: viewDidLoad fills it, the
 * rows read from it, and the date sheet, text view and photo actions write back to it. Saving
 * checks the form, sends dictionary through submit and leaves the page on success. The saving_
 * flag admits one request at a time and is cleared by both outcomes.
 */
#include "customers/CustomerRecordForm.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "customers/CustomerRecords.h"
#include "customers/RecordPhotos.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/QHLabelValueCell.h"
#include "foundation/QHTextViewCell.h"
#include "platform/core/NotificationCenter.h"
#include "platform/render/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextInput.h"
#include "tools/Extensions/UIColorAdditions.h"

CustomerRecordForm::CustomerRecordForm(Setup setup) : setup_(setup) {}

// Must run before viewDidLoad, where the presence of dict decides between editing and adding.
void CustomerRecordForm::setScreenValue(const std::string& key, const Json& value) {
    customers::takeRecordFormValue(key, value, userDict, dict);
}

void CustomerRecordForm::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::white());
    setNavigationBarRightButtonTitle("保存");
    dictionary = mustParameters();
    if (dict) {
        setTitleString(setup_.editTitle);
        // Lays the stored record over the starting values: its keys win, and keys it lacks keep
        // what mustParameters gave. The action is written afterwards so that a key of that name in
        // the record cannot replace it.
        dictionary.update(*dict);
        dictionary["action"] = "edit";
    } else {
        setTitleString(setup_.addTitle);
        dictionary["action"] = "add";
        // A new record is tied to its customer here; an edited one keeps whatever link it already
        // carries.
        dictionary["address_book_id"] = longValue(userDict, "id");
    }

    auto self = std::static_pointer_cast<CustomerRecordForm>(shared_from_this());
    table = customers::addFormTable(*this, std::static_pointer_cast<ui::TableViewDataSource>(self),
                                    std::static_pointer_cast<ui::TableViewDelegate>(self));
    dataView = customers::addDateSheet(*this, std::static_pointer_cast<DataPickerViewDelegate>(self));

    if (setup_.description) {
        // The text view is unknown until its row is first built, so notifications before that are
        // dropped, as are those of other text views.
        observe(ui::kTextViewTextDidChangeNotification, [this](const core::Notification& note) {
            auto shown = textView_.lock();
            if (shown && ui::isNotificationFrom(note.object, shown.get())) getTalkInfo();
        });
    }
}

// --- Rows

ui::TableViewCellPtr CustomerRecordForm::customerCell() const { return customers::customerNameCell(userDict); }

// Sets up the label, frames and delegate once, when the cell is created, and refreshes the text on
// later calls.
ui::TableViewCellPtr CustomerRecordForm::descriptionCell(ui::TableView& tableView, const char* label) {
    const double width = ui::Screen::size().width;
    // The row stays the same cell, so typing survives reloads.
    auto cell = std::dynamic_pointer_cast<QHTextViewCell>(tableView.dequeueReusableCell("QHTextViewCell"));
    if (!cell) {
        cell = std::make_shared<QHTextViewCell>(ui::TableViewCellStyle::Default, "QHTextViewCell");
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        auto frame = cell->txtLabel->frame();
        frame.width = 60;
        cell->txtLabel->setFrame(frame);
        cell->txtLabel->setText(label);
        // With a label that ends at 70 on a 320-point screen, the text view starts at 80 and is
        // 230 wide, leaving 10 at the right edge.
        cell->textView->setFrame({frame.maxX() + 10, 10, width - frame.maxX() - 20, 80});
        cell->textView->returnKeyType = ui::ReturnKeyType::Done;
        cell->textView->delegate = std::static_pointer_cast<ui::TextViewDelegate>(
            std::static_pointer_cast<CustomerRecordForm>(shared_from_this()));
        textView_ = cell->textView;
    }
    // Text being edited is left alone, because a reload, such as the one after picking a date,
    // would otherwise overwrite it under the user's cursor.
    if (!cell->textView->isEditing()) {
        // A blank description shows the placeholder, as it does when editing ends.
        const std::string content = customers::text(dictionary, "content");
        const bool blank = !notEmpty(content);
        cell->textView->setText(blank && setup_.description ? setup_.description->placeholder : content);
        cell->textView->setTextColor(blank ? UIColor::colorWithRedi(153, 153, 153) : UIColor::colorWithRedi(43, 43, 43));
    }
    return cell;
}

// Builds a new cell on each call, so no arrow or text from an earlier row has to be cleared.
std::shared_ptr<QHLabelValueCell> CustomerRecordForm::valueCell(const char* label, const std::string& value, bool arrow) const {
    const double width = ui::Screen::size().width;
    auto cell = std::make_shared<QHLabelValueCell>();
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto frame = cell->txtLabel->frame();
    frame.width = 60;
    cell->txtLabel->setFrame(frame);
    cell->txtLabel->setText(label);
    auto valueFrame = cell->valueLabel->frame();
    valueFrame.x = frame.maxX() + 10;
    // Leaves 40 at the right for the arrow: on a 320-point screen with the value starting at 80,
    // it ends at 280 and the arrow covers 290 to 305.
    valueFrame.width = width - valueFrame.x - 40;
    cell->valueLabel->setFrame(valueFrame);
    cell->valueLabel->setTextAlignment(ui::TextAlignment::Left);
    cell->valueLabel->setText(value);
    if (arrow) {
        cell->arrowImg->setImage(render::Image::named("common_down_arrow"));
        cell->arrowImg->setFrame({width - 30, (QHLabelValueCell::cellForHeight() - 15) / 2, 15, 15});
        cell->arrowImg->setHidden(false);
    }
    return cell;
}

// The prompt exists in the cell alone; can_time stays blank in dictionary, so the prompt is not
// sent as a time.
std::shared_ptr<QHLabelValueCell> CustomerRecordForm::timeCell(const char* label) const {
    const std::string time = customers::text(dictionary, "can_time");
    return valueCell(label, notEmpty(time) ? time : "请选择时间", true);
}

ui::TableViewCellPtr CustomerRecordForm::photoCell(ui::TableView& tableView) {
    return customers::photoRowCell(tableView, dictionary,
                                   std::static_pointer_cast<QHNineImgCellDelegate>(
                                       std::static_pointer_cast<CustomerRecordForm>(shared_from_this())));
}

// The floor of zero keeps a short row from getting a negative height: 140 becomes 100, while 30
// becomes 0.
double CustomerRecordForm::photoRowHeight() const { return std::max(0.0, QHNineImgCell::cellForHeight(dictionary) - 40); }

bool CustomerRecordForm::hasPhotoRow() const { return notEmpty(strValue(dictionary, "photos")); }

// --- The date sheet

void CustomerRecordForm::slideDateSheet(bool up, std::function<void()> done) {
    // Already there (every row of some forms sends it down): no slide.
    if (dataView->isUp() == up) {
        if (done) done();
        return;
    }
    dataView->slide(up, std::move(done));
}

void CustomerRecordForm::dataPickerViewSelectDate(const std::string& date) {
    // Stored before the reload, since timeCell reads the date from dictionary.
    dictionary["can_time"] = date;
    table->reloadData();
    slideDateSheet(false);
}

void CustomerRecordForm::dataPickerViewcancelBtnClick() { slideDateSheet(false); }

// --- The description

void CustomerRecordForm::textViewDidBeginEditing(ui::TextView& view) {
    if (setup_.description) setup_.description->begin(view);
}

// A form without a description setup accepts any change; otherwise its rule decides.
bool CustomerRecordForm::shouldChangeText(ui::TextView& view, ui::TextRange range, const std::string& replacement) {
    return !setup_.description || setup_.description->accepts(view, range, replacement);
}

void CustomerRecordForm::textViewDidEndEditing(ui::TextView& view) {
    if (setup_.description) setup_.description->end(view);
}

// Copies the description into dictionary on each text change, so the stored content does not wait
// for editing to end.
void CustomerRecordForm::getTalkInfo() {
    auto shown = textView_.lock();
    if (shown && setup_.description) dictionary["content"] = setup_.description->take(*shown);
}

// The placeholder is real text inside the view, so content equal to it counts as nothing entered.
bool CustomerRecordForm::descriptionIsBlank() const {
    const std::string content = customers::text(dictionary, "content");
    return !notEmpty(content) || (setup_.description && content == setup_.description->placeholder);
}

// --- Photos

void CustomerRecordForm::choosePhotos() { customers::chooseFormPhotos(*this); }

void CustomerRecordForm::assetsPickerDidFinishPicking(ui::AssetsPickerController&, const std::vector<ui::ImagePtr>& images) {
    upLoadImages(images);
}

void CustomerRecordForm::upLoadImages(const std::vector<ui::ImagePtr>& images) { customers::uploadFormPhotos(*this, images); }

void CustomerRecordForm::didSelectedImageAtIndex(int64_t index, const Json& images) {
    customers::showPhotoBrowser(*this, images, index, setup_.presentsPhotoBrowser);
}

void CustomerRecordForm::deleteImageAtIndex(int64_t index, const Json&) {
    // imageArray and dictionary are handed over together because both describe the photos; the
    // table reloads only if one was removed.
    if (customers::removePhoto(imageArray, dictionary, index)) table->reloadData();
}

// --- Requests

void CustomerRecordForm::navigationBarRightButtonPressed(ui::Control*) {
    if (saving_) return;
    // Editing ends before the checks so that the description's end handler has run by the time the
    // form is judged.
    view()->endEditing(true);
    if (auto refusal = checkBeforeSave()) {
        customers::showNotice(*refusal);
        return;
    }
    // Saving while photos are on their way would leave them out of the record.
    if (!isCanUploadImage) {
        customers::showNotice("图片正在上传请稍后");
        return;
    }
    submit(setup_.save, dictionary, [this](const Json& data) { recordSaved(data); });
}

// Sends one request and closes the form when it succeeds. A call made while another is running is
// dropped without invoking done.
void CustomerRecordForm::submit(Request request, const Json& parameters, std::function<void(const Json& data)> done,
                                bool loadingHUD) {
    if (saving_) return;
    // Set before the request starts, so a callback that came back at once would still clear it
    // last.
    saving_ = true;
    if (loadingHUD) HdMsgBox::sharedInstance()->showHUDLoading(view());
    (void)request(
        parameters,
        guarded([this, done = std::move(done)](bool, const api::Message&, const Json& data) {
            saving_ = false;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(view());
            // The caller handles the data while the form is still on the navigation stack; the pop
            // follows, and is skipped if the page no longer has a navigation controller.
            done(data);
            if (auto navigation = navigationController()) navigation->popViewController(true);
        }),
        guarded([this](bool, const api::Message& message) {
            // Reopens the form for saving after a failure. The page stays and dictionary is
            // untouched, so the user can try again with the same input.
            saving_ = false;
            showHttpRequestFailMessage(message);
        }));
}

/*
 * Lays out pageable greeting cards in pairs and turns a tapped card into an edited, sent and
 * shareable one. The list merges the tapped card into the contact it was opened for and pushes an
 * editor holding the result. The editor works on its own copy, `dictionary`, which the inputs
 * write to as the user types and which row heights, rebuilt cells and the send read back. An
 * accepted send puts the returned link into `shareContent` and then presents the share buttons, so
 * sharing comes after sending. Callbacks hold their screen weakly and do nothing once it is gone.
 */
#include "customers/ClientCareCards.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "customers/CardSharing.h"
#include "customers/RecordForm.h"
#include "foundation/GlobalModel.h"
#include "foundation/JsonData.h"
#include "foundation/QHShareContent.h"
#include "platform/render/Image.h"
#include "platform/render/TextMeasure.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Popup.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextInput.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "web/WebPageSupport.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {
// Passed to `shareKind_` both at load and at each appearance, so the two calls must agree on it.
constexpr int32_t kLinkShare = 0;

// Half of what three 10-point gaps (left, middle, right) leave of the screen: 320 points wide
// gives (320 - 30) / 2 = 145.
double cardWidth() { return (ui::Screen::size().width - 30) / 2; }

}  // namespace

// --- The list

QHGreetCardCell::QHGreetCardCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, "QHGreetCardCell") {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const double width = cardWidth();
    const double height = width * 16 / 9;
    // Builds one slot. The picture lies inside the button and takes no touches itself, so a tap on
    // it reaches the button, where `cardRow` attaches the handler.
    auto make = [&](double x, std::shared_ptr<ui::Button>& button, std::shared_ptr<ui::ImageView>& icon) {
        button = std::make_shared<ui::Button>(ui::Rect{x, 10, width, height});
        button->setBackgroundColor(ui::Color::clear());
        icon = std::make_shared<ui::ImageView>(ui::Rect{0, 0, width, height});
        // Aspect fill lets a picture that is not 9:16 run past its frame; clipping keeps it from
        // covering the neighbouring card.
        icon->setContentMode(ui::ContentMode::ScaleAspectFill);
        icon->setClipsToBounds(true);
        icon->setUserInteractionEnabled(false);
        button->addSubview(icon);
        contentView()->addSubview(button);
    };
    make(10, firstView, firstIcon);
    // The left margin, the first card and the middle gap come before it: with 145-point cards it
    // starts at 165 and ends at 310 of 320.
    make(width + 20, secondView, secondIcon);
}

// Card height plus the 10 points above and below it, so 145-point cards give about 277.8. It must
// follow the sizes used in the constructor, or cards are cut off or spaced unevenly.
double QHGreetCardCell::cellForHeight() { return cardWidth() * 16 / 9 + 20; }

// Other keys and values that are not objects are ignored, leaving the contact as it was, an empty
// object by default.
void QHGreetCardListViewController::setScreenValue(const std::string& key, const Json& value) {
    if (key == "clientDict" && value.is_object()) clientDict = value;
}

Json QHGreetCardListViewController::editorRecord(const Json& contact, const Json& card) {
    Json record = contact.is_object() ? contact : Json::object();
    // Card keys are written last and so win: a contact with id "5" and a card with id "9" give
    // "9". A card value with no text form becomes an empty string, while keys found just in the
    // contact keep their value and type.
    if (card.is_object())
        for (auto it = card.begin(); it != card.end(); ++it) record[it.key()] = json_convert::toText(it.value()).value_or("");
    return record;
}

void QHGreetCardListViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("祝福贺卡");
    const auto screen = ui::Screen::size();
    Options options;
    options.emptyRow = false;
    // Rows all have this one height, so the estimate equals the real height.
    options.estimatedRowHeight = QHGreetCardCell::cellForHeight();
    buildTable({0, 64, screen.width, screen.height - 64}, options);
    loadNewTableData();
}

void QHGreetCardListViewController::requestPage(int64_t page) {
    Json parameters = mustParameters();
    parameters["page"] = page;
    parameters["action"] = "list";
    // Every failure shows its message, the ones the server keeps quiet too.
    track(HTTPManager::getcards(parameters, pageArrivedBlock(),
                                guarded([this, load = list().generation()](bool, const api::Message& message) {
                                    // `load` was captured when the request was made, not when the
                                    // failure lands, so `pageFailed` is told which load failed
                                    // even if a newer one has begun since.
                                    pageFailed(load, true, message);
                                })));
}

// Rounds up so that an odd last card gets a row of its own: 5 cards make 3 rows, none make 0.
int64_t QHGreetCardListViewController::numberOfRows(ui::TableView&, int64_t) {
    return int64_t((items().size() + 1) / 2);
}

double QHGreetCardListViewController::heightForRow(ui::TableView&, const ui::IndexPath&) {
    return QHGreetCardCell::cellForHeight();
}

// The row number counts pairs, not records, so it goes straight to `cardRow` without looking up a
// record.
ui::TableViewCellPtr QHGreetCardListViewController::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    return cardRow(tableView, indexPath.row);
}

// Finds the record by comparing contents, so of two equal records the first one decides the row.
// The record at index 5 is in row 2. When nothing matches, the row asked for lies past the last
// card and comes out with both slots blank.
ui::TableViewCellPtr QHGreetCardListViewController::recordCell(ui::TableView& tableView, const Json& record) {
    for (size_t index = 0; index < items().size(); ++index)
        if (items()[index] == record) return cardRow(tableView, int64_t(index / 2));
    return cardRow(tableView, int64_t(items().size()));
}

ui::TableViewCellPtr QHGreetCardListViewController::cardRow(ui::TableView& tableView, int64_t row) {
    auto cell = std::dynamic_pointer_cast<QHGreetCardCell>(tableView.dequeueReusableCell("QHGreetCardCell"));
    if (!cell) cell = std::make_shared<QHGreetCardCell>();
    // The table's cells keep these handlers, and the screen leads to the table; a strong pointer
    // here would close a cycle and keep the screen alive.
    std::weak_ptr<QHGreetCardListViewController> weak =
        std::static_pointer_cast<QHGreetCardListViewController>(shared_from_this());
    for (int slot = 0; slot < 2; ++slot) {
        // Row 2 holds indexes 4 and 5. With five cards index 5 is past the end, and that slot must
        // be cleared below because a reused cell may still show another row's picture.
        const size_t index = size_t(row * 2 + slot);
        auto& icon = slot == 0 ? cell->firstIcon : cell->secondIcon;
        auto& button = slot == 0 ? cell->firstView : cell->secondView;
        if (index < items().size()) icon->setImageWithURL(customers::text(items()[index], "value"));
        else icon->setImage(nullptr);
        // A reused cell still carries the handlers of its former row; without this a tap would
        // open that row's card as well.
        button->removeAllTargets();
        button->addTarget([weak, row, slot](ui::Control&) {
            if (auto list = weak.lock()) list->cardClick(row, slot);
        }, ui::TouchUpInside);
    }
    return cell;
}

// The handler passes a position, so the card is looked up at the time of the tap. The bounds check
// covers the blank right slot of an odd list and a list that has shrunk. A negative row wraps to a
// huge index, but it is rejected before anything is read.
void QHGreetCardListViewController::cardClick(int64_t row, int slot) {
    const size_t index = size_t(row * 2 + slot);
    if (row < 0 || index >= items().size()) return;
    pushEditCardViewWithData(items()[index]);
}

void QHGreetCardListViewController::pushEditCardViewWithData(const Json& card) {
    auto editor = std::make_shared<QHEditGreetCardViewController>();
    // Must be set before the editor's view loads, since its `viewDidLoad` copies `dict` once into
    // the working record.
    editor->dict = editorRecord(clientDict, card);
    customers::pushScreen(editor, navigationController());
}

// --- The editor

std::shared_ptr<QHEditGreetCardViewController> QHEditGreetCardViewController::self() {
    // Needs the editor to be owned by a `shared_ptr` already, so it can't be used from the
    // constructor.
    return std::static_pointer_cast<QHEditGreetCardViewController>(shared_from_this());
}

void QHEditGreetCardViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("贺卡编辑");
    // Edits go to this copy; `dict` stays as the list handed it over.
    dictionary = dict;
    const auto screen = ui::Screen::size();
    const double width = (screen.width - 60) / 2;
    const double height = width * 16 / 9;
    // The extra 40 points are 10 above the card and 30 for the caption under it. On a 320-point
    // screen the card is 130 by about 231.1 and the header about 271.1 high.
    auto header = std::make_shared<ui::View>(ui::Rect{0, 0, screen.width, height + 40});
    auto card = std::make_shared<ui::ImageView>(ui::Rect{(screen.width - width) / 2, 10, width, height});
    card->setContentMode(ui::ContentMode::ScaleAspectFill);
    card->setClipsToBounds(true);
    card->setImageWithURL(customers::text(dictionary, "value"));
    header->addSubview(card);
    auto mark = std::make_shared<ui::ImageView>(render::Image::named("mine_selected"));
    const auto markSize = mark->image() ? mark->image()->size() : ui::Size{20, 20};
    // Sets the mark 10 points in from the card's lower right corner, using a 20 by 20 frame when
    // the picture can't be loaded.
    mark->setFrame({card->frame().maxX() - 10 - markSize.width, card->frame().maxY() - 10 - markSize.height,
                    markSize.width, markSize.height});
    header->addSubview(mark);
    auto chosen = std::make_shared<ui::Label>(ui::Rect{0, card->frame().maxY(), screen.width, 30});
    chosen->setFont(UIFont::regular(15));
    chosen->setTextColor(UIColor::colorWithHexString("999999"));
    chosen->setTextAlignment(ui::TextAlignment::Center);
    chosen->setText("选择的模版");
    header->addSubview(chosen);

    table = std::make_shared<ui::TableView>(ui::Rect{0, 64, screen.width, screen.height - 64}, ui::TableViewStyle::Plain);
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self()));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self()));
    table->setBackgroundColor(ui::Color::clear());
    table->setTableHeaderView(header);
    auto footer = std::make_shared<ui::View>(ui::Rect{0, 0, screen.width, 80});
    auto send = std::make_shared<ui::Button>(ui::Rect{10, 20, screen.width - 20, 40});
    send->setTitle("确认发送");
    send->setTitleColor(ui::Color::white());
    send->titleLabel()->setFont(UIFont::regular(15));
    send->setBackgroundColor(UIColor::brandBlue());
    send->setCornerRadius(4);
    std::weak_ptr<QHEditGreetCardViewController> weak = self();
    send->addTarget([weak](ui::Control&) { if (auto editor = weak.lock()) editor->sendBtnClick(); }, ui::TouchUpInside);
    footer->addSubview(send);
    table->setTableFooterView(footer);
    view()->addSubview(table);

    shareKind_.hold(kLinkShare);
    shareButtonsView = QHShareButtonsView::make({0, 0, screen.width - 20, QHShareButtonsView::viewForHeight()});
    shareButtonsView->delegate = std::static_pointer_cast<QHShareButtonsViewDelegate>(self());
    shareContent = std::make_shared<QHShareContent>();
    shareContent->title = kShareTitle;
    shareContent->thumbImage = render::Image::named("icon-120");

    // What is typed is kept as it is typed, so the send reads what the inputs show.
    auto& center = core::NotificationCenter::defaultCenter();
    // The notification comes from whichever text field changed, so the sender is compared with
    // this page's own. The field is looked up at each call because a rebuilt cell brings a new
    // one.
    observers_.push_back(center.addObserver(ui::kTextFieldTextDidChangeNotification, [weak](const core::Notification& note) {
        auto editor = weak.lock();
        if (!editor) return;
        auto field = editor->nameField();
        if (field && ui::isNotificationFrom(note.object, field.get())) editor->dictionary["clientName"] = field->text();
    }));
    observers_.push_back(center.addObserver(ui::kTextViewTextDidChangeNotification, [weak](const core::Notification& note) {
        auto editor = weak.lock();
        if (!editor) return;
        auto wishes = editor->wishesView();
        if (wishes && ui::isNotificationFrom(note.object, wishes.get())) editor->dictionary["content"] = wishes->text();
    }));
}

void QHEditGreetCardViewController::viewWillAppear(bool animated) {
    QHBaseViewController::viewWillAppear(animated);
    // Leaving the page releases the hold, so it has to be taken again when the page returns, not
    // just at load.
    shareKind_.hold(kLinkShare);
}

void QHEditGreetCardViewController::viewWillDisappear(bool animated) {
    QHBaseViewController::viewWillDisappear(animated);
    shareKind_.release();
}

// The wishes row follows its text, or the placeholder when there is none, measured at the text
// view's own width (screen less 90). Text 36 points high gives a row of 36 + 20 + 16 = 72: 10
// above and below, and a text view 16 points taller than the text.
double QHEditGreetCardViewController::heightForRow(ui::TableView&, const ui::IndexPath& indexPath) {
    if (indexPath.row == 0) return 50;
    render::TextOptions options;
    options.maxWidth = ui::Screen::size().width - 90;
    options.numberOfLines = 0;
    std::string wishes = customers::text(dictionary, "content");
    if (wishes.empty()) wishes = kWishesPlaceholder;
    return std::ceil(render::measureText(wishes, UIFont::regular(15), options).height) + 20 + 16;
}

ui::TableViewCellPtr QHEditGreetCardViewController::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    const double width = ui::Screen::size().width;
    const auto grey = UIColor::colorWithHexString("676767");
    // Cells are built anew rather than reused, with their contents read from `dictionary`, so a
    // rebuilt row shows what was typed before.
    auto cell = std::make_shared<ui::TableViewCell>();
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto label = std::make_shared<ui::Label>(ui::Rect{0, 0, 70, 50});
    label->setTag(kLabelTag);
    label->setTextAlignment(ui::TextAlignment::Right);
    label->setFont(UIFont::regular(15));
    label->setTextColor(grey);
    cell->contentView()->addSubview(label);
    if (indexPath.row == 0) {
        label->setText("客户姓名");
        auto field = std::make_shared<ui::TextField>(ui::Rect{80, 0, width - 90, 50});
        field->setTag(kNameTag);
        field->setFont(UIFont::regular(15));
        field->setTextColor(grey);
        field->setPlaceholder("请输入客户姓名");
        field->setText(customers::text(dictionary, "clientName"));
        field->returnKeyType = ui::ReturnKeyType::Done;
        field->delegate = std::static_pointer_cast<ui::TextFieldDelegate>(self());
        cell->contentView()->addSubview(field);
        // Held weakly because the cell owns the input; `nameField()` gives null once that cell is
        // gone, and callers must allow for it.
        nameField_ = field;
    } else {
        label->setText("祝福语");
        const double height = heightForRow(tableView, indexPath) - 20;
        auto wishes = std::make_shared<ui::TextView>(ui::Rect{80, 10, width - 90, height});
        wishes->setTag(kWishesTag);
        wishes->setFont(UIFont::regular(15));
        wishes->setTextColor(grey);
        wishes->setBackgroundColor(ui::Color::clear());
        wishes->returnKeyType = ui::ReturnKeyType::Done;
        const std::string content = customers::text(dictionary, "content");
        // The placeholder is set as real text, which is why the editing methods, the height and
        // the send each have to deal with it.
        wishes->setText(content.empty() ? kWishesPlaceholder : content);
        wishes->delegate = std::static_pointer_cast<ui::TextViewDelegate>(self());
        cell->contentView()->addSubview(wishes);
        wishesView_ = wishes;
    }
    return cell;
}

void QHEditGreetCardViewController::scrollForRow(const ui::View& input, double below) {
    // Saved before any scrolling so that the Done key can bring the page back to where it was.
    contentoffset = table->contentOffset();
    auto cell = findTableViewCell(const_cast<ui::View&>(input).shared_from_this());
    if (!cell) return;
    auto path = table->indexPathForCell(*cell);
    if (!path) return;
    const ui::Rect row = table->rectForRow(*path);
    // Scrolls when a point 50 below the row's top is more than 200 below the table's visible top.
    // On a 320-point screen at offset 0 the name row starts at about 271.1; 321.1 exceeds 200, so
    // the offset becomes 171.1 and the row stands 100 points from the top.
    if (row.y + 50 - contentoffset.y > 200) table->setContentOffset({0, row.y - below}, true);
}

void QHEditGreetCardViewController::textFieldDidBeginEditing(ui::TextField& field) { scrollForRow(field, 100); }

bool QHEditGreetCardViewController::textFieldShouldReturn(ui::TextField& field) {
    field.resignFirstResponder();
    dictionary["clientName"] = field.text();
    table->setContentOffset(contentoffset, true);
    return true;
}

void QHEditGreetCardViewController::textViewDidBeginEditing(ui::TextView& view) {
    // Clears the hint so that typing doesn't continue it; `textViewDidEndEditing` puts it back if
    // the view is left empty.
    if (view.text() == kWishesPlaceholder) view.setText("");
    scrollForRow(view, 50);
}

void QHEditGreetCardViewController::textViewDidEndEditing(ui::TextView& view) {
    if (view.text().empty()) view.setText(kWishesPlaceholder);
}

// The Done key arrives as a lone newline: it closes the keyboard, and returning false keeps the
// newline out of the text. Longer replacements that merely contain one are let through. The text
// is stored before focus is given up, because ending the edit puts the placeholder into an empty
// view.
bool QHEditGreetCardViewController::shouldChangeText(ui::TextView& view, ui::TextRange, const std::string& replacement) {
    if (replacement != "\n") return true;
    dictionary["content"] = view.text();
    view.resignFirstResponder();
    table->setContentOffset(contentoffset, true);
    return false;
}

// Dragging closes the keyboard but leaves the page where the user dragged it; the saved offset is
// not restored.
void QHEditGreetCardViewController::scrollViewDidEndDragging(ui::ScrollView&, bool) { view()->endEditing(true); }

// Checks the name, sends the card and waits for the answer before offering to share. Taps made
// while a request is under way are ignored. A name is required, but wishes may be empty.
void QHEditGreetCardViewController::sendBtnClick() {
    if (sending_) return;
    view()->endEditing(true);
    auto field = nameField();
    // Takes the name from the field on screen, or from the working record when the field's cell no
    // longer exists.
    const std::string name = field ? field->text() : customers::text(dictionary, "clientName");
    if (!notEmpty(name)) {
        customers::showNotice("请输入客户姓名");
        return;
    }
    dictionary["clientName"] = name;
    std::string wishes = customers::text(dictionary, "content");
    // The placeholder is the page's own hint, never the agent's wishes.
    if (wishes == kWishesPlaceholder) wishes.clear();
    Json parameters = mustParameters();
    parameters["action"] = "add";
    parameters["card_id"] = customers::text(dictionary, "card_id");
    parameters["name"] = name;
    parameters["content"] = wishes;
    // Set before the request starts, so that an answer arriving at once still clears it last. Both
    // callbacks reset it, which lets the user send again after a failure with the input intact.
    sending_ = true;
    std::weak_ptr<QHEditGreetCardViewController> weak = self();
    (void)HTTPManager::sendCard(
        parameters,
        [weak](bool, const api::Message&, const Json& data) {
            auto editor = weak.lock();
            if (!editor) return;
            editor->sending_ = false;
            // The link goes in before the buttons appear, since every share choice reads it from
            // `shareContent`.
            editor->shareContent->url = strValue(data, "url").value_or("");
            ui::Popup::present(*editor, editor->shareButtonsView, ui::PopupAnimation::Fade, false);
        },
        [weak](bool, const api::Message& message) {
            auto editor = weak.lock();
            if (!editor) return;
            editor->sending_ = false;
            editor->showHttpRequestFailMessage(message);
        });
}

// Reads `shareContent`, so it needs `viewDidLoad` to have run, and carries the card's link once a
// send has been accepted.
std::string QHEditGreetCardViewController::smsBody() const {
    return shareContent->title + "," + shareContent->descrip + "," + shareContent->url;
}

// Index 5 is the SMS button: besides the user's own SMS step it opens a composer with the text
// filled in, if messages can be sent. Other indexes are passed on as the share target. With no
// current user nothing is shared, but the buttons still close.
void QHEditGreetCardViewController::selectShareButton(int index) {
    if (auto user = currentUser()) {
        if (index != 5) {
            user->shareLinkToTarget(index, *shareContent);
        } else {
            user->shareLinkToSms(*shareContent);
            if (customers::canSendSms()) {
                auto composer = std::make_shared<services::MessageComposeViewController>();
                composer->body = smsBody();
                composer->messageComposeDelegate =
                    std::static_pointer_cast<services::MessageComposeViewControllerDelegate>(self());
                presentViewController(composer, true);
            }
        }
    }
    dismissShareButtonsView();
}

void QHEditGreetCardViewController::dismissShareButtonsView() {
    // The check makes a call harmless when no popup is up, as this is reached both from the
    // buttons' own dismissal and after a choice.
    if (ui::Popup::current(*this)) ui::Popup::dismiss(*this, ui::PopupAnimation::Fade);
}

void QHEditGreetCardViewController::messageComposeViewControllerDidFinishWithResult(services::MessageComposeViewController& controller,
                                                                                    services::MessageComposeResult) {
    // Closes the composer whatever the result, so sent, cancelled and failed messages all return
    // to the editor.
    controller.dismissViewController(true);
}

/*
 * Shows the agent's reply templates and the page that writes them. The list loads once; a tap
 * hands the record to the delegate and pops the page, and a swipe deletes the row ahead of the
 * server's answer. The add button pushes the editor with the list as its delegate. After a save
 * the editor passes the returned record back, and the list's true or false decides whether the
 * editor closes or reports a failure.
 */
#include "consult/QHCommonReplyViewController.h"

#include <nlohmann/json.hpp>

#include "api/ReplyMapping.h"
#include "consult/ConsultRowParts.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "platform/render/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextInput.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "web/WebPageSupport.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {
constexpr double kBarHeight = 64;
constexpr double kAddHeight = 40;
constexpr double kReplySpacing = 5;
constexpr const char* kCellIdentifier = "QHCommonReplyCell";

// A null action adds no "action" key. Parameters that are not an object are replaced first,
// because indexing a JSON array, string or number by a key throws.
Json withAction(const char* action) {
    Json parameters = currentUser()->mustParameters();
    if (!parameters.is_object()) parameters = Json::object();
    if (action) parameters["action"] = action;
    return parameters;
}
}  // namespace

// ---- QHCommonReplyCell

QHCommonReplyCell::QHCommonReplyCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    contentLabel = std::make_shared<ui::Label>(ui::Rect{10, 10, consult::screenWidth() - 20, 0});
    contentLabel->setBackgroundColor(ui::Color::clear());
    contentLabel->setFont(UIFont::regular(15));
    contentLabel->setNumberOfLines(3);
    contentView()->addSubview(contentLabel);
}

// Must measure as updateData draws: size 15, three lines, the same spacing and width. The 20 is
// the 10 point margin above and below, so text 48 high makes a row of 68.
double QHCommonReplyCell::cellForHeight(const Json& record) {
    return consult::fittedHeight(strValue(record, "content").value_or(""), 15, 3, kReplySpacing,
                                 consult::screenWidth() - 20) +
           20;
}

// Reads dict, so the caller assigns it first, as recordCell does. The frame goes back to zero
// height because a reused cell still carries the one fitted to its last text.
void QHCommonReplyCell::updateData() {
    contentLabel->setFrame({10, 10, consult::screenWidth() - 20, 0});
    consult::fitSpacedText(*contentLabel, strValue(dict, "content").value_or(""), kReplySpacing,
                           consult::screenWidth() - 20);
}

// ---- QHCommonReplyViewController

void QHCommonReplyViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("常用回复");
    const auto screen = ui::Screen::size();
    // No pull-down, no footer, no HUD and no empty-list row: the list is asked for once.
    Options options;
    options.refreshHeader = false;
    options.loadMoreFooter = false;
    options.emptyRow = false;
    options.loadingHUD = false;
    options.deletingHUD = false;
    // Replies are measured as they come on screen (up to three lines of text).
    options.estimatedRowHeight = 60;
    // The table stops where the add button starts: on a screen 812 high it gets 812 - 64 - 40 =
    // 708 points.
    buildTable({0, kBarHeight, screen.width, screen.height - kBarHeight - kAddHeight}, options);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);

    addButton = std::make_shared<ui::Button>(ui::Rect{0, screen.height - kAddHeight, screen.width, kAddHeight});
    addButton->setBackgroundColor(UIColor::brandBlue());
    addButton->setTitle(std::string("  我的模版"));
    addButton->setTitleColor(ui::Color::white());
    addButton->titleLabel()->setFont(UIFont::regular(16));
    addButton->setImage(render::Image::named("common_white_add"));
    addButton->setImage(render::Image::named("common_white_add"), ui::ControlStateHighlighted);
    addButton->addTarget(guarded([this](ui::Control&) { editBtnClick(); }), ui::TouchUpInside);
    view()->addSubview(addButton);
    beginFirstLoad();
}

void QHCommonReplyViewController::requestPage(int64_t) {
    // Every failure shows its message.
    track(HTTPManager::commonreply_list(withAction("list"), pageArrivedBlock(),
                                        guarded([this, load = list().generation()](bool, const api::Message& message) {
                                            // The generation was read when the request was made,
                                            // so the failure is reported against its own load even
                                            // if another has begun since.
                                            pageFailed(load, true, message);
                                        })));
}

void QHCommonReplyViewController::editBtnClick() {
    auto editor = std::make_shared<QHEditCommonReplyViewController>();
    // Cast in two steps: shared_from_this gives a base pointer, which is brought down to this
    // class before it can be seen as the delegate interface.
    editor->delegate = std::static_pointer_cast<QHEditCommonReplyViewControllerDelegate>(
        std::static_pointer_cast<QHCommonReplyViewController>(shared_from_this()));
    editor->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController()) navigation->pushViewController(editor, true);
}

// The result goes straight back to the editor: false makes it show a failure and stay open.
bool QHCommonReplyViewController::commonReplyEditSuccess(const Json& record) { return itemSaved(record); }

ui::TableViewCellPtr QHCommonReplyViewController::recordCell(ui::TableView& tableView, const Json& record) {
    auto cell = std::dynamic_pointer_cast<QHCommonReplyCell>(tableView.dequeueReusableCell(kCellIdentifier));
    if (!cell) cell = std::make_shared<QHCommonReplyCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
    cell->dict = record;
    cell->updateData();
    return cell;
}

// Without a delegate a tap does nothing and the page stays. Otherwise the record is handed over
// before the page is popped.
void QHCommonReplyViewController::didSelectRecord(const Json& record) {
    auto owner = delegate.lock();
    if (!owner) return;
    owner->didSelectedCommonReplyWith(record);
    if (auto navigation = navigationController()) navigation->popViewController(true);
}

void QHCommonReplyViewController::commitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle,
                                                     const ui::IndexPath& indexPath) {
    // The row leaves at once; a template the server keeps comes back among the rows it stood
    // between, whatever was answered, deleted or saved meanwhile.
    (void)deleteItem(itemAt(indexPath.row), DeleteOrder::BeforeAnswer, [this](const Json& record, DeleteReply reply) {
        Json parameters = withAction("delete");
        // The answer reaches deleteItem through reply, which both outcomes must call: the server's
        // verdict on an answer, false on a failed request.
        parameters["ids"] = strValue(record, "id").value_or("");
        (void)HTTPManager::commonreply_delete(
            parameters, [reply](bool accepted) { reply(accepted); },
            guarded([this, reply](bool, const api::Message& message) {
                reply(false);
                showHttpRequestFailMessage(message);
            }));
    });
}

// ---- QHEditCommonReplyViewController

void QHEditCommonReplyViewController::setScreenValue(const std::string& key, const Json& value) {
    // Has to arrive before the view loads, since viewDidLoad fills the text box from dict; other
    // keys are ignored.
    if (key == "dict") dict = value;
}

void QHEditCommonReplyViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("添加模版");
    const double width = ui::Screen::size().width;
    auto panel = std::make_shared<ui::View>(ui::Rect{0, kBarHeight, width, 130});
    panel->setBackgroundColor(ui::Color::white());
    view()->addSubview(panel);
    contentTV = std::make_shared<ui::TextView>(ui::Rect{10, 10, width - 20, 110});
    contentTV->setBackgroundColor(ui::Color::clear());
    contentTV->setFont(UIFont::regular(15));
    contentTV->returnKeyType = ui::ReturnKeyType::Done;
    contentTV->delegate = std::dynamic_pointer_cast<ui::TextViewDelegate>(shared_from_this());
    const auto content = strValue(dict, "content");
    // The placeholder is ordinary text in the box, so the editing callbacks take it out and put it
    // back, and the submit check must recognise it.
    contentTV->setText(content ? *content : std::string(kPlaceholder));
    panel->addSubview(contentTV);

    // The panel ends at 64 + 130 = 194, which puts the button at 204.
    submitButton = std::make_shared<ui::Button>(ui::Rect{10, panel->frame().maxY() + 10, width - 20, 40});
    submitButton->setBackgroundColor(UIColor::brandBlue());
    submitButton->setCornerRadius(4);
    submitButton->setTitle(std::string("提交"));
    submitButton->titleLabel()->setFont(UIFont::regular(16));
    // The page owns the button and the button keeps this handler, so a strong pointer here would
    // keep the page alive for good.
    std::weak_ptr<QHEditCommonReplyViewController> weak =
        std::static_pointer_cast<QHEditCommonReplyViewController>(shared_from_this());
    submitButton->addTarget(
        [weak](ui::Control&) {
            if (auto page = weak.lock()) page->actionBtnClick();
        },
        ui::TouchUpInside);
    view()->addSubview(submitButton);
}

void QHEditCommonReplyViewController::textViewDidBeginEditing(ui::TextView& view) {
    if (view.text() == kPlaceholder) view.setText("");
}

void QHEditCommonReplyViewController::textViewDidEndEditing(ui::TextView& view) {
    // An emptied box gets its placeholder back when editing ends.
    if (view.text().empty()) view.setText(kPlaceholder);
}

bool QHEditCommonReplyViewController::shouldChangeText(ui::TextView& view, ui::TextRange range,
                                                       const std::string& replacement) {
    // Typed, pasted or over a selection: a change is judged by the length it leaves. What does
    // not fit is cut off at a whole character, the rest goes in, and the person is told.
    const size_t length = ui::utf16Length(ui::replaceRange(view.text(), range, replacement));
    if (length > kMaxLength) {
        // With 220 units in the box and 10 plain letters pasted at the cursor, the result would be
        // 230, so only the first 5 go in. They are inserted here because returning false refuses
        // the whole change.
        const std::string fitting = ui::fittingStart(view.text(), range, replacement, kMaxLength);
        if (!fitting.empty()) view.insertText(fitting);
        ui::showInsertionCutNotice(view);
        return false;
    }
    // The Done key arrives as a line break. The change is allowed, and the flag makes
    // textViewDidChange end the editing once it has been applied.
    if (replacement == "\n") endAfterChange_ = true;
    return true;
}

void QHEditCommonReplyViewController::textViewDidChange(ui::TextView& view) {
    if (!endAfterChange_) return;
    // Cleared before resigning, so a change reported while editing ends does not resign again.
    endAfterChange_ = false;
    view.resignFirstResponder();
}

void QHEditCommonReplyViewController::actionBtnClick() {
    // Editing ends before the text is read, which may put the placeholder back into an empty box;
    // hence both tests below.
    contentTV->resignFirstResponder();
    const std::string text = contentTV->text();
    if (!notEmpty(text) || text == kPlaceholder) {
        HdMsgBox::sharedInstance()->showHUDTextOnly("内容不能为空", 1.5, view());
        return;
    }
    Json parameters = withAction(nullptr);
    // An id in dict marks an existing template: it is sent along and no action is set here.
    // Without one the request becomes an "add" and shows the loading text.
    const auto id = strValue(dict, "id");
    if (id) {
        parameters["id"] = *id;
    } else {
        parameters["action"] = "add";
        HdMsgBox::sharedInstance()->showHUDLoadingWithText("正在添加", view());
    }
    parameters["content"] = text;
    std::weak_ptr<QHEditCommonReplyViewController> weak =
        std::static_pointer_cast<QHEditCommonReplyViewController>(shared_from_this());
    (void)HTTPManager::commonreply_edit(
        parameters,
        [weak](bool, const api::Message&, const Json& data) {
            auto page = weak.lock();
            if (!page) return;
            // Without the saved record (no object, or one with no id) there is nothing to list:
            // the save failed.
            auto owner = page->delegate.lock();
            // The order counts: the owner is asked only about a JSON object, and asking also puts
            // the record into its list. With no owner left, an object alone counts as saved.
            if (!data.is_object() || (owner && !owner->commonReplyEditSuccess(data))) {
                page->showHttpRequestFailMessage(std::string(api::kUnreadableAnswer));
                return;
            }
            HdMsgBox::sharedInstance()->hideAllHUDsInView(page->view());
            // With the owner gone the loading HUD is still cleared, but the page stays open.
            if (!owner) return;
            if (auto navigation = page->navigationController()) navigation->popViewController(true);
        },
        [weak](bool, const api::Message& message) {
            // A failed request leaves the page open with its text, so the person can submit again.
            if (auto page = weak.lock()) page->showHttpRequestFailMessage(message);
        });
}

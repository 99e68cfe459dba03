/*
 * Runs the feedback form and draws the rows of the earlier feedback. The form's state lives in
 * dictionary, which starts as the user's parameters: the module sheet and the text view write to
 * it, the table's rows are rebuilt from it, and submitBtnClick sends it whole. One request at load
 * brings the module list and the service id, then reloads the table. Request and timer blocks hold
 * the page weakly, since it can be closed before they run. In QHFeedBackListCell, updateData lays
 * out a record and cellForHeight computes the row height without a cell, so the two must change
 * together.
 */
#include "profile/QHFeedbackViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "platform/core/Dispatch.h"
#include "platform/core/JsonText.h"
#include "platform/core/Text.h"
#include "platform/render/Image.h"
#include "platform/render/TextMeasure.h"
#include "platform/services/Analytics.h"
#include "platform/services/Pasteboard.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TextInput.h"
#include "shell/AppDelegate.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {


std::shared_ptr<ui::Label> label(const ui::Rect& frame, double size, const ui::Color& colour, const std::string& text = "") {
    auto made = std::make_shared<ui::Label>(frame);
    made->setFont(UIFont::regular(size));
    made->setTextColor(colour);
    made->setText(text);
    return made;
}

// Height of a text wrapped at the screen width less 30, the two 15 point margins of the record
// labels. Width, font and line spacing have to equal those updateData gives its labels, or the
// text is cut or leaves a gap.
double measured(const std::string& text, double size) {
    render::TextOptions options;
    options.maxWidth = ui::Screen::size().width - 30;
    options.numberOfLines = 0;
    options.lineSpacing = 8;
    return render::measureText(text, UIFont::regular(size), options).height;
}

}  // namespace

std::string QHFeedbackViewController::countText(const std::string& text) { return countText(core::utf16Length(text)); }

// The 180 is written out here, apart from the kLimit that submitBtnClick checks, so both must
// change together.
std::string QHFeedbackViewController::countText(size_t units) { return std::to_string(units) + "/180"; }

void QHFeedbackViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("意见反馈");
    setNavigationBarRightButtonTitle("记录");
    feedback_type_array = Json::array();
    // The request parameters double as the form. Until a module is picked, o_class is 0 and
    // o_class_Str holds the prompt that cellForRow shows in the module row; a pick overwrites
    // both.
    dictionary = currentUser()->mustParameters();
    dictionary["o_class"] = 0;
    dictionary["o_class_Str"] = "请选择";
    dictionary["o_content"] = "";

    const auto screen = ui::Screen::size();
    table = std::make_shared<ui::TableView>(ui::Rect{0, 64, screen.width, screen.height - 64}, ui::TableViewStyle::Grouped);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(ui::Color::clear());
    table->setTableFooterView(std::make_shared<ui::View>());
    auto self = std::static_pointer_cast<QHFeedbackViewController>(shared_from_this());
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    view()->addSubview(table);

    // Comes after the dictionary and the table are set up, since the request sends the one and its
    // answer reloads the other.
    getArrayAndWeChat_config();

    std::weak_ptr<QHFeedbackViewController> weak = self;
    // Every text view announces its changes; only this form's own counts.
    textObserver_ = core::NotificationCenter::defaultCenter().addObserver(
        ui::kTextViewTextDidChangeNotification, [weak](const core::Notification& note) {
            auto page = weak.lock();
            // mytextView is looked up at each notification, because a table reload replaces the
            // text view.
            if (page && page->mytextView && ui::isNotificationFrom(note.object, page->mytextView.get()))
                page->getTextViewText(*page->mytextView);
        });
}

void QHFeedbackViewController::getArrayAndWeChat_config() {
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    std::weak_ptr<QHFeedbackViewController> weak = std::static_pointer_cast<QHFeedbackViewController>(shared_from_this());
    track(HTTPManager::v6_feedback_config(
        dictionary,
        [weak](bool, const api::Message&, const Json& types, const Json& weixin) {
            auto page = weak.lock();
            if (!page) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(page->view());
            page->WeChatNum = json_convert::toText(weixin);
            page->feedback_type_array = types.is_array() ? types : Json::array();
            // Ends the editing before the reload, which puts a new text view in place of the one
            // holding the keyboard. What was typed so far comes back from o_content.
            page->view()->endEditing(true);
            page->table->reloadData();
        },
        [weak](bool, const api::Message& message) {
            if (auto page = weak.lock()) page->showHttpRequestFailMessage(message);
        }));
}

void QHFeedbackViewController::getTextViewText(ui::TextView& textView) {
    // The dictionary holds the text at every change (a rebuild of the rows and the send read it):
    // copied into the room the text had (a long text is not allocated and faulted in anew on
    // every key), and counted by the length the text view keeps, not anew.
    Json& content = dictionary["o_content"];
    if (content.is_string()) content.get_ref<std::string&>().assign(textView.text());
    else content = textView.text();
    if (countLabel) countLabel->setText(countText(textView.textLength()));
}

void QHFeedbackViewController::navigationBarRightButtonPressed(ui::Control*) {
    auto list = ui::ScreenRegistry::shared().make("QHFeedBackListViewController");
    auto navigation = navigationController();
    if (!list || !navigation) return;
    list->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(list, true);
}

// Section 1 gets a bare gap, sections 0 and 2 an icon with a line of text. The heights repeat
// heightForHeader. The icon is centred on 22: one 16 high starts at 22 - 8 = 14.
ui::ViewPtr QHFeedbackViewController::viewForHeader(ui::TableView&, int64_t section) {
    const double w = ui::Screen::size().width;
    if (section == 1) return std::make_shared<ui::View>(ui::Rect{0, 0, w, 12});
    auto header = std::make_shared<ui::View>(ui::Rect{0, 0, w, 45});
    auto icon = std::make_shared<ui::ImageView>(render::Image::named("mine_plant"));
    const auto size = icon->sizeThatFits({0, 0});
    icon->setFrame({15, 22 - size.height / 2, size.width, size.height});
    header->addSubview(icon);
    header->addSubview(label({icon->frame().maxX() + 7, 0, 250, 45}, 13, UIColor::black95(),
                             section == 0 ? "非常感谢您提出宝贵的建议和意见" : "您也可以直接添加官方微信,直接反馈问题"));
    return header;
}

// The send button sits in the footer of the text section and takes 20 to 64 of its 109 points. The
// heights repeat heightForFooter, so a change is needed in both.
ui::ViewPtr QHFeedbackViewController::viewForFooter(ui::TableView&, int64_t section) {
    const double w = ui::Screen::size().width;
    if (section != 1) return std::make_shared<ui::View>(ui::Rect{0, 0, w, section == 0 ? 0.01 : 12});
    auto footer = std::make_shared<ui::View>(ui::Rect{0, 0, w, 109});
    auto send = std::make_shared<ui::Button>(ui::Rect{15, 20, w - 30, 44});
    send->setTitle("提交反馈");
    send->setTitleColor(ui::Color::white());
    send->titleLabel()->setFont(UIFont::regular(20));
    send->setBackgroundColor(UIColor::colorWithHexString("37bc9b"));
    send->setCornerRadius(5);
    std::weak_ptr<QHFeedbackViewController> weak = std::static_pointer_cast<QHFeedbackViewController>(shared_from_this());
    send->addTarget(
        [weak](ui::Control&) {
            if (auto page = weak.lock()) page->submitBtnClick();
        },
        ui::TouchUpInside);
    footer->addSubview(send);
    return footer;
}

// Besides building the row, this points chooseLabel, mytextView and countLabel at the views just
// made, so later text changes reach the count on the current row. A copy of these pointers goes
// stale at the next reload.
ui::TableViewCellPtr QHFeedbackViewController::cellForRow(ui::TableView&, const ui::IndexPath& path) {
    // The rows are made anew each time; the form lives in the dictionary.
    const double w = ui::Screen::size().width;
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "");
    cell->setBackgroundColor(ui::Color::white());
    auto content = cell->contentView();
    if (path.section == 0) {
        content->addSubview(label({15, 0, 150, 50}, 15, UIColor::black35(), "选择模块"));
        chooseLabel = label({w - 20 - 150, 0, 150, 50}, 15, UIColor::black95(), strValue(dictionary, "o_class_Str", ""));
        chooseLabel->setTextAlignment(ui::TextAlignment::Right);
        content->addSubview(chooseLabel);
    } else if (path.section == 1) {
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        mytextView = std::make_shared<ui::TextView>();
        mytextView->setFrame({15, 15, w - 30, 125});
        mytextView->setBackgroundColor(ui::Color::clear());
        mytextView->setFont(UIFont::regular(15));
        mytextView->setTextColor(UIColor::black35());
        mytextView->setTextAlignment(ui::TextAlignment::Left);
        mytextView->returnKeyType = ui::ReturnKeyType::Done;
        mytextView->delegate = std::weak_ptr<ui::TextViewDelegate>(std::static_pointer_cast<QHFeedbackViewController>(shared_from_this()));
        const std::string text = strValue(dictionary, "o_content", "");
        mytextView->setText(text);
        content->addSubview(mytextView);
        countLabel = label({15, 150, w - 30, 25}, 13, UIColor::black95(), countText(text));
        countLabel->setTextAlignment(ui::TextAlignment::Right);
        content->addSubview(countLabel);
    } else {
        auto icon = std::make_shared<ui::ImageView>(render::Image::named("mine_feedBack_weChat"));
        const auto size = icon->sizeThatFits({0, 0});
        icon->setFrame({15, (50 - size.height) / 2, size.width, size.height});
        content->addSubview(icon);
        // Without a service id the row shows the bare prefix. The parts follow each other by their
        // fitted widths: with an icon 20 wide the id starts at 15 + 20 + 7 = 42, and an id 180
        // wide puts the hint at 42 + 180 + 10 = 232.
        auto id = label({icon->frame().maxX() + 7, 0, 0, 0}, 15, UIColor::black35(), "客服微信号:" + WeChatNum.value_or(""));
        const auto fitted = id->sizeThatFits({0, 0});
        id->setFrame({id->frame().x, (50 - fitted.height) / 2, fitted.width, fitted.height});
        content->addSubview(id);
        auto hint = label({id->frame().maxX() + 10, 0, 0, 0}, 13, UIColor::black95(), "(点击复制)");
        const auto hintSize = hint->sizeThatFits({0, 0});
        hint->setFrame({hint->frame().x, (50 - hintSize.height) / 2, hintSize.width, hintSize.height});
        content->addSubview(hint);
    }
    return cell;
}

// 175 is where the count label ends: the text view fills 15 to 140 and the label 150 to 175.
double QHFeedbackViewController::heightForRow(ui::TableView&, const ui::IndexPath& path) {
    return path.section == 1 ? 175 : 50;
}

void QHFeedbackViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& path) {
    tableView.deselectRow(path, true);
    view()->endEditing(true);
    if (path.section == 0) {
        std::vector<std::string> titles;
        // A module without a value still adds an empty title, so the titles keep the positions of
        // feedback_type_array, which the click handler relies on.
        for (const auto& module : feedback_type_array) titles.push_back(strValue(module, "value", ""));
        auto sheet = std::make_shared<ui::ActionSheet>(
            "选择反馈类型", std::weak_ptr<ui::ActionSheetDelegate>(std::static_pointer_cast<QHFeedbackViewController>(shared_from_this())),
            "取消", std::nullopt, titles);
        sheet->showInView(view());
    } else if (path.section == 2) {
        services::Analytics::shared().event("v6_yjfk_click_kfwxh", Json{{"view", className()}});
        // Nothing to copy before the service id came.
        if (!WeChatNum) return;
        services::Pasteboard::general().setString(*WeChatNum);
        HdMsgBox::sharedInstance()->showHUDTextOnly("已复制 " + *WeChatNum + " 到剪切版", 1.0, view());
    }
}

void QHFeedbackViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int64_t index) {
    if (index == sheet.cancelButtonIndex()) return;
    // The cancel button comes last here, so the modules are numbered from 0.
    const int64_t position = index - sheet.firstOtherButtonIndex();
    // The config reply can replace the list while the sheet is open, so the position is checked
    // against the list as it is now. With two modules, 0 and 1 pass and 2 is dropped.
    if (position < 0 || size_t(position) >= feedback_type_array.size()) return;
    const Json& module = feedback_type_array[position];
    dictionary["o_class"] = strValue(module, "key", "");
    dictionary["o_class_Str"] = strValue(module, "value", "");
    // Rebuilds the rows to show the chosen module; the typed text survives because o_content keeps
    // it.
    table->reloadData();
}

void QHFeedbackViewController::scrollViewWillBeginDragging(ui::ScrollView&) { view()->endEditing(true); }

// The Done key arrives as a lone line break and ends the editing. A pasted text with a break among
// other characters does not match and leaves the keyboard up. The length limit is not applied
// while typing; submitBtnClick checks it.
bool QHFeedbackViewController::shouldChangeText(ui::TextView& textView, ui::TextRange, const std::string& replacement) {
    if (replacement == "\n") textView.resignFirstResponder();
    return true;
}

void QHFeedbackViewController::submitBtnClick() {
    const std::string content = strValue(dictionary, "o_content", "");
    // Counted in UTF-16 units like the label under the text, so 180 still passes and 181 is
    // refused. An emoji outside the basic plane takes two units, so 90 of them fill the limit.
    if (core::utf16Length(content) > kLimit) {
        HdMsgBox::sharedInstance()->showHUDTextOnly("字数不能超过180个", 1.0, view());
        return;
    }
    if (!notEmpty(content)) {
        HdMsgBox::sharedInstance()->showHUDTextOnly("请不要吝惜您的意见～", 1.0, view());
        return;
    }
    services::Analytics::shared().event("v6_yjfk_click_tj", Json{{"view", className()}});
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    std::weak_ptr<QHFeedbackViewController> weak = std::static_pointer_cast<QHFeedbackViewController>(shared_from_this());
    (void)HTTPManager::v6_feedback(
        dictionary,
        [weak](bool, const api::Message&, const Json&) {
            auto page = weak.lock();
            if (!page) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(page->view());
            HdMsgBox::sharedInstance()->showHUDTextOnly("反馈提交成功!我们将在最短时间内给您回复!", 2.0, page->view());
            (void)dispatch::after(2.0, [weak] {
                auto screen = weak.lock();
                if (!screen) return;
                auto navigation = screen->navigationController();
                // Pops only while this page is on top. If the user opened the records during the 2
                // seconds, a plain pop would close that page instead.
                if (navigation && navigation->topViewController() == screen) navigation->popViewController(true);
            });
        },
        [weak](bool, const api::Message& message) {
            if (auto page = weak.lock()) page->showHttpRequestFailMessage(message);
        });
}

// ---- The record row.

QHFeedBackListCell::QHFeedBackListCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {}

// Builds the views once per cell; updateData gives them their final frames for each record. bgView
// goes in first so that its white lies under the labels. The mark and its caption are placed from
// the right edge: on a screen 375 wide the caption starts at 325 and the mark at 308.
std::shared_ptr<QHFeedBackListCell> QHFeedBackListCell::make() {
    auto cell = std::make_shared<QHFeedBackListCell>();
    const double w = ui::Screen::size().width;
    cell->setBackgroundColor(ui::Color::clear());
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->bgView = std::make_shared<ui::View>(ui::Rect{0, 0, w, 0});
    cell->bgView->setBackgroundColor(ui::Color::white());
    cell->contentView()->addSubview(cell->bgView);
    cell->contentLabel = label({15, 20, w - 30, 0}, 15, UIColor::black35());
    cell->contentLabel->setNumberOfLines(0);
    cell->contentView()->addSubview(cell->contentLabel);
    cell->replyLabel = label({15, 20, w - 30, 0}, 13, UIColor::black95());
    cell->replyLabel->setNumberOfLines(0);
    cell->contentView()->addSubview(cell->replyLabel);
    cell->line = std::make_shared<ui::View>();
    cell->line->setBackgroundColor(UIColor::grayf6());
    cell->contentView()->addSubview(cell->line);
    cell->timeLabel = label({15, 0, 150, 35}, 10, UIColor::black95());
    cell->contentView()->addSubview(cell->timeLabel);
    cell->statLabel = label({w - 15 - 35, 0, 35, 35}, 10, UIColor::black95());
    cell->contentView()->addSubview(cell->statLabel);
    cell->statIV = std::make_shared<ui::ImageView>(ui::Rect{w - 15 - 35 - 7 - 10, 0, 10, 10});
    cell->contentView()->addSubview(cell->statIV);
    return cell;
}

// An empty result means not replied, and both the layout and the height decide by it. The field is
// a JSON text inside the record, so it is parsed here; a missing field, a value that is no array,
// an empty array and an empty con all give nullopt. Later answers are ignored: with the con values
// a and b the result is a.
std::optional<std::string> QHFeedBackListCell::answerOf(const Json& record) {
    const auto text = strValue(record, "o_feedback");
    if (!text) return std::nullopt;
    const Json answers = core::parseJson(*text);
    if (!answers.is_array() || answers.empty()) return std::nullopt;
    auto answer = strValue(answers[0], "con");
    if (!notEmpty(answer)) return std::nullopt;
    return answer;
}

// Stacks content, answer, separator and bottom strip from the top down, with bottom as the lower
// edge so far. The cell is reused, so the branches for missing parts also set text and frame, or
// the former record would show through.
void QHFeedBackListCell::updateData(const Json& record) {
    const double w = ui::Screen::size().width;
    const std::string content = strValue(record, "o_content", "");
    const auto answer = answerOf(record);
    double bottom = 10;
    auto spaced = [](const std::string& text, double size, const ui::Color& colour) {
        ui::AttributedString styled(text);
        styled.addAttributes(ui::TextAttributes{.font = UIFont::regular(size), .foregroundColor = colour, .lineSpacing = 8},
                             ui::TextRange{0, styled.length()});
        return styled;
    };
    if (notEmpty(content)) {
        contentLabel->setAttributedText(spaced(content, 15, UIColor::black35()));
        contentLabel->setFrame({15, 20, w - 30, measured(content, 15)});
        bottom = contentLabel->frame().maxY();
    } else {
        contentLabel->setAttributedText(std::nullopt);
        contentLabel->setText("");
        contentLabel->setFrame({15, 20, w - 30, 0});
    }
    if (answer) {
        const std::string text = "Tallyo回复:" + *answer;
        auto styled = spaced(text, 13, UIColor::black95());
        // Colours the prefix without its colon, over the grey set before. The range counts UTF-16
        // units: six letters and two Chinese characters make 8, while their UTF-8 length in bytes
        // would be 12.
        styled.addAttributes(ui::TextAttributes{.foregroundColor = UIColor::colorWithHexString("8cc152")},
                             ui::TextRange{0, core::utf16Length("Tallyo回复")});
        replyLabel->setAttributedText(styled);
        replyLabel->setFrame({15, bottom + 10, w - 30, measured(text, 13)});
        bottom = replyLabel->frame().maxY();
    } else {
        replyLabel->setAttributedText(std::nullopt);
        replyLabel->setText("");
        replyLabel->setFrame({15, bottom, w - 30, 0});
    }
    line->setFrame({0, bottom + 10, w, 1});
    const double row = line->frame().maxY();
    timeLabel->setText(strValue(record, "o_create_date", ""));
    timeLabel->setFrame({15, row, 150, 35});
    statLabel->setFrame({w - 15 - 35, row, 35, 35});
    statLabel->setText(answer ? "已回复" : "未回复");
    statLabel->setTextColor(answer ? UIColor::colorWithHexString("8cc152") : UIColor::black95());
    statIV->setImage(render::Image::named(answer ? "mine_feedBack_reply" : "mine_feedBack_noreply"));
    // (35 - 10) / 2 = 12.5 centres the mark in the bottom strip.
    statIV->setFrame({w - 15 - 35 - 7 - 10, row + 12.5, 10, 10});
    bgView->setFrame({0, 0, w, row + 35});
}

// Repeats the sums of updateData without building views. The 58 are 10 above the separator, 1 for
// it, 35 for the bottom strip and 12 left under bgView as the gap to the next row. Content 40 high
// and an answer 30 high give 20 + 40 + 10 + 30 + 58 = 158, while the white background ends at 146.
double QHFeedBackListCell::cellForHeight(const Json& record) {
    const std::string content = strValue(record, "o_content", "");
    double h = notEmpty(content) ? measured(content, 15) + 20 : 10;
    // The prefix must be the same text as in updateData, since it can push the answer onto another
    // line.
    if (auto answer = answerOf(record)) h += 10 + measured("Tallyo回复:" + *answer, 13);
    return h + 58;
}

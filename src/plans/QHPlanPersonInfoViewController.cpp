/*
 * Collects the insured person's name, sex and age in three table rows and passes them on to the
 * clause picker. planPersonDict holds the state: typed text reaches it through the text-change
 * notification, the sex through button taps. Fields and buttons are recognised by their tags, not
 * by their rows. The next button requires a login, then runs checkPerson on the dictionary, and
 * pushes the picker only if nothing is refused.
 */
#include "plans/QHPlanPersonInfoViewController.h"

#include <nlohmann/json.hpp>
#include <regex>

#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/QHTextFiledCell.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextInput.h"
#include "plans/PlanSupport.h"
#include "plans/QHPlanClauseListViewController.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

// The field tags decide which key getTextFieldText writes, and the sex row's views are found again
// by theirs, so the values within the page must stay distinct.
constexpr int64_t kNameTag = 201;
constexpr int64_t kAgeTag = 202;
constexpr int64_t kSexLabelTag = 200;
constexpr int64_t kMaleTag = 100;
constexpr int64_t kFemaleTag = 101;
// Both sex buttons contain a dot with this tag, so look it up from the button; a search from the
// cell could return the other button's dot.
constexpr int64_t kDotTag = 999;
constexpr int64_t kLineTag = 900;
constexpr double kRowHeight = 45;

ui::Color grey40() { return UIColor::colorWithRedi(40, 40, 40); }

}  // namespace

// Returns the message for the first rule broken, or nullopt when the person is accepted. The order
// decides which message shows when several rules fail: name first, then the age limit, the missing
// age and the age's format.
std::optional<std::string> QHPlanPersonInfoViewController::checkPerson(const Json& person) {
    const std::string name = plans::textOf(person, "insurename");
    const std::string age = plans::textOf(person, "age");
    if (!notEmpty(name)) return "请输入被保人姓名";
    // An age of 100 passes and 101 is refused.
    if (json_convert::leadingInt32(age) >= 101) return "超出投保年龄最大值";
    if (!notEmpty(age)) return "请输入投保人年龄";
    // Whole years, or years with two decimals; the dot is a dot (an unescaped one let "3x12" in).
    static const std::regex pattern("^[0-9]+(\\.[0-9]{2})?$");
    // The whole text must match: "30" and "30.25" pass, while "30.5", "30." and "-1" are refused.
    if (!std::regex_match(age, pattern)) return "投保人年龄只能输入数字";
    return std::nullopt;
}

void QHPlanPersonInfoViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("填写被保人信息");
    // Starts afresh, dropping whatever the dictionary held. The preset sex agrees with the button
    // fillSexRow marks at first, so a user who never taps either one still sends a value.
    planPersonDict = Json::object();
    planPersonDict["sex"] = "男";
    const auto screen = ui::Screen::size();

    table = std::make_shared<ui::TableView>(ui::Rect{0, 64, screen.width, screen.height - 64}, ui::TableViewStyle::Plain);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(ui::Color::clear());
    table->setRowHeight(kRowHeight);
    auto self = std::static_pointer_cast<QHPlanPersonInfoViewController>(shared_from_this());
    table->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    table->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));

    auto footer = std::make_shared<ui::View>(ui::Rect{0, 0, screen.width, 60});
    auto next = plans::blueButton({5, 20, screen.width - 10, 40}, "下一步");
    // The handler receives the page as a plain ui::ViewController. The downcast holds because
    // self, passed just before, is of this class.
    plans::onTap(next, self, [](ui::ViewController& page, ui::Button&) {
        static_cast<QHPlanPersonInfoViewController&>(page).nextBtnClick();
    });
    footer->addSubview(next);
    table->setTableFooterView(footer);
    view()->addSubview(table);

    // The notification centre holds the closure, so a shared pointer in it would keep the page
    // alive after it is left.
    std::weak_ptr<QHPlanPersonInfoViewController> weak = self;
    textObserver_ = core::NotificationCenter::defaultCenter().addObserver(
        ui::kTextFieldTextDidChangeNotification, [weak](const core::Notification& note) {
            if (auto page = weak.lock()) page->getTextFieldText(note);
        });
}

void QHPlanPersonInfoViewController::getTextFieldText(const core::Notification& note) {
    // The registration names no particular field, so notices from other pages' fields can arrive
    // too; without a field found for this view the notice is dropped.
    auto field = plans::fieldOfNotice(view(), note.object);
    if (!field) return;
    // The text is stored as typed on each change, and checkPerson judges it only when the next
    // button is tapped. Fields with other tags are ignored.
    if (field->tag() == kNameTag) planPersonDict["insurename"] = field->text();
    else if (field->tag() == kAgeTag) planPersonDict["age"] = field->text();
}

// Row 0 is the name, row 1 the sex and row 2 the age.
int64_t QHPlanPersonInfoViewController::numberOfRows(ui::TableView&, int64_t) { return 3; }

double QHPlanPersonInfoViewController::heightForRow(ui::TableView&, const ui::IndexPath&) { return kRowHeight; }

ui::TableViewCellPtr QHPlanPersonInfoViewController::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    if (indexPath.row == 1) {
        auto cell = tableView.dequeueReusableCell("UITableViewCell");
        if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "UITableViewCell");
        fillSexRow(*cell);
        return cell;
    }
    const bool isName = indexPath.row == 0;
    // Each field row has its own identifier because caption, placeholder and tag are set only on
    // creation. With a shared one, a reused name cell could turn up as the age row and write to
    // the wrong key.
    const std::string identifier = isName ? "QHTextFiledCell_name" : "QHTextFiledCell_age";
    auto cell = std::dynamic_pointer_cast<QHTextFiledCell>(tableView.dequeueReusableCell(identifier));
    if (!cell) {
        cell = std::make_shared<QHTextFiledCell>(ui::TableViewCellStyle::Default, identifier);
        cell->txtLabel->setText(isName ? "被保人姓名" : "被保人年龄");
        cell->editField->setPlaceholder(isName ? "输入姓名" : "输入投保年龄");
        cell->editField->setTag(isName ? kNameTag : kAgeTag);
        cell->editField->setTextAlignment(ui::TextAlignment::Left);
        cell->editField->returnKeyType = ui::ReturnKeyType::Done;
        // Lets the Done key reach textFieldShouldReturn. The cast must be dynamic, since
        // ui::ViewController and ui::TextFieldDelegate are not related by inheritance.
        cell->editField->delegate = std::dynamic_pointer_cast<ui::TextFieldDelegate>(shared_from_this());
        cell->unitLabel->setHidden(true);
    }
    return cell;
}

void QHPlanPersonInfoViewController::fillSexRow(ui::TableViewCell& cell) {
    const auto content = cell.contentView();
    // A reused cell still holds the views of its last filling. Each tag is searched until none is
    // left, or the new views would pile up on the old; the dots go with their buttons.
    for (int64_t tag : {kSexLabelTag, kMaleTag, kFemaleTag, kLineTag})
        while (auto old = content->viewWithTag(tag)) old->removeFromSuperview();
    const double width = ui::Screen::size().width;

    auto label = std::make_shared<ui::Label>(ui::Rect{20, 0, 80, kRowHeight});
    label->setTag(kSexLabelTag);
    label->setText("被保人性别");
    label->setTextColor(grey40());
    label->setFont(UIFont::regular(15));
    content->addSubview(label);

    // Anything but "女", a missing value included, counts as male, so exactly one button is marked.
    const bool male = plans::textOf(planPersonDict, "sex") != "女";
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    // The label ends at 100, so the first button spans 115 to 175 and the second starts at 205.
    double x = label->frame().maxX() + 15;
    for (int64_t tag : {kMaleTag, kFemaleTag}) {
        auto button = std::make_shared<ui::Button>(ui::Rect{x, 0, 60, kRowHeight});
        button->setTag(tag);
        button->setTitle(tag == kMaleTag ? "     男" : "     女");
        button->setTitleColor(grey40());
        button->titleLabel()->setFont(UIFont::regular(15));
        button->setImage(render::Image::named("common_circle"));
        // The circle sits where the dot goes: 5 points in, centred in the row.
        button->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
        button->setContentEdgeInsets({0, 5, 0, 0});
        auto dot = std::make_shared<ui::ImageView>(render::Image::named("common_bluePoint"));
        // The second 15 centres the dot in the row, (45 - 15) / 2, and has to follow any change to
        // kRowHeight.
        dot->setFrame({5, 15, 15, 15});
        dot->setTag(kDotTag);
        button->addSubview(dot);
        // True when the button's sex equals the stored one: for "女" the male button gives true ==
        // false, so unmarked, and the female one false == false, so marked.
        const bool chosen = (tag == kMaleTag) == male;
        button->setSelected(chosen);
        dot->setHidden(!chosen);
        plans::onTap(button, weak, [](ui::ViewController& page, ui::Button& sender) {
            static_cast<QHPlanPersonInfoViewController&>(page).sexBtnClick(sender);
        });
        content->addSubview(button);
        x = button->frame().maxX() + 30;
    }

    // Half a point high, ending exactly at the row's lower edge of 45.
    auto line = std::make_shared<ui::View>(ui::Rect{0, 44.5, width, 0.5});
    line->setTag(kLineTag);
    line->setBackgroundColor(UIColor::colorWithRedi(229, 229, 229));
    content->addSubview(line);
}

// Changes the marks on the existing buttons instead of reloading the row, then stores the choice
// so that a later fillSexRow draws the same state. If the sender is in no cell, neither the marks
// nor the dictionary change.
void QHPlanPersonInfoViewController::sexBtnClick(ui::Button& sender) {
    auto cell = findTableViewCell(sender.superview());
    if (!cell) return;
    for (int64_t tag : {kMaleTag, kFemaleTag}) {
        auto button = std::dynamic_pointer_cast<ui::Button>(cell->contentView()->viewWithTag(tag));
        if (!button) continue;
        const bool chosen = button.get() == &sender;
        button->setSelected(chosen);
        if (auto dot = button->viewWithTag(kDotTag)) dot->setHidden(!chosen);
    }
    planPersonDict["sex"] = sender.tag() == kMaleTag ? "男" : "女";
}

void QHPlanPersonInfoViewController::nextBtnClick() {
    auto user = currentUser();
    // The login comes before the check, so a logged-out user is sent there even with empty fields,
    // and this call ends without pushing anything.
    if (!user->isLogin()) {
        goToLogin();
        return;
    }
    // Read at each tap, so the picker gets the user who is logged in now.
    planPersonDict["userid"] = user->userid.value_or("");
    if (auto refused = checkPerson(planPersonDict)) {
        HdMsgBox::sharedInstance()->showHUDTextOnly(*refused, 1.5, view());
        return;
    }
    auto picker = std::make_shared<QHPlanClauseListViewController>();
    picker->planPersonDict = planPersonDict;
    picker->useForType = 0;
    // Has to be set before the push, which is when the bar's visibility is decided.
    picker->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController()) navigation->pushViewController(picker, true);
}

void QHPlanPersonInfoViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
}

// Done only closes the keyboard; the text was already stored by the change notices.
bool QHPlanPersonInfoViewController::textFieldShouldReturn(ui::TextField& field) {
    field.resignFirstResponder();
    return true;
}

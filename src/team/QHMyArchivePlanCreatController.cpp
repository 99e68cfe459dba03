/*
 * Runs the form for today's work plan, with one row each for the recipient, the text and the date.
 * The plan lives in dictionary: takePlan fills it from the loaded answer, typing reaches it
 * through a text notification, and a tap on an activity word goes from the cell to the form, which
 * writes both the view and the dictionary. Rows are rebuilt from the dictionary and the submit
 * button sends it, so whatever changes the text has to update it too. submitting_ keeps a second
 * submission from starting while one is running.
 */
#include "team/QHMyArchivePlanCreatController.h"

#include <ctime>

#include <nlohmann/json.hpp>

#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/QHIconLabelCell.h"
#include "platform/render/Image.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextInput.h"
#include "team/QHMyTeamJobPlanCell.h"
#include "team/TeamDayForm.h"
#include "team/TeamSupport.h"
#include "tools/Extensions/UIFontAdditions.h"
#include "tools/Extensions/UIColorAdditions.h"

// ---- The recipient line.

QHMyArchiveSentToCell::QHMyArchiveSentToCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {}

std::shared_ptr<QHMyArchiveSentToCell> QHMyArchiveSentToCell::make() {
    auto cell = std::make_shared<QHMyArchiveSentToCell>();
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->nameLabel = std::make_shared<ui::Label>(ui::Rect{20, 0, ui::Screen::size().width - 40, 45});
    cell->nameLabel->setBackgroundColor(ui::Color::clear());
    cell->nameLabel->setTextColor(team::grey(51));
    cell->nameLabel->setFont(UIFont::regular(15));
    cell->contentView()->addSubview(cell->nameLabel);
    return cell;
}

void QHMyArchiveSentToCell::updateData(const std::string& name) {
    // showSentTo takes a record rather than a bare name, so the name is wrapped under the key it
    // is given in the answers.
    team::showSentTo(*nameLabel, Json{{"to_name", name}});
    auto frame = nameLabel->frame();
    // Centres the label in the 45 high row: a label 21 high gets y = 12. The frame is read after
    // showSentTo, so a size set there is taken into account.
    frame.y = 22.5 - frame.height / 2;
    nameLabel->setFrame(frame);
}

// ---- The plan text row.

QHMyArchContentPlanCell::QHMyArchContentPlanCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {}

std::string QHMyArchContentPlanCell::getBtnTitle(int64_t index) {
    static const char* const titles[] = {"陌拜", "电访", "面谈", "送计划书", "递送信函",
                                         "送客服报", "赠送礼物", "收费", "增员", "保全理赔"};
    return index >= 0 && index < 10 ? titles[index] : "";
}

std::shared_ptr<QHMyArchContentPlanCell> QHMyArchContentPlanCell::make() {
    auto cell = std::make_shared<QHMyArchContentPlanCell>();
    const double w = ui::Screen::size().width;
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->contentTV = team::addWorkContent(*cell);
    cell->contentTV->returnKeyType = ui::ReturnKeyType::Done;
    // The 40 covers a margin of 10 on both sides and four gaps of 5. On a screen 320 wide a button
    // is 56 wide, and the fifth runs from 254 to 310.
    const double bw = (w - 40) / 5;
    // The cell owns the buttons and they own their handlers, so a strong pointer in the handler
    // would form a cycle and keep the cell alive.
    std::weak_ptr<QHMyArchContentPlanCell> weak = cell;
    for (int i = 0; i < 10; ++i) {
        // i % 5 is the column and i / 5 the line. Button 7 stands in column 2 of the second line
        // at y = 165.5 and ends at 195.5, within the fixed cell height of 205.
        auto button = std::make_shared<ui::Button>(
            ui::Rect{(bw + 5) * (i % 5) + 10, 120.5 + 10 + 35.0 * (i / 5), bw, 30});
        button->setTag(i + 1);
        button->setTitle(getBtnTitle(i));
        button->setTitleColor(UIColor::brandBlue());
        button->titleLabel()->setFont(UIFont::regular(11));
        button->setBackgroundColor(team::grey(250));
        button->setCornerRadius(3);
        button->setBorderWidth(1);
        button->setBorderColor(team::grey(244));
        button->addTarget([weak](ui::Control& sender) {
            if (auto self = weak.lock()) self->btnClick(static_cast<ui::Button&>(sender));
        }, ui::TouchUpInside);
        cell->contentView()->addSubview(button);
        cell->buttons.push_back(button);
    }
    return cell;
}

void QHMyArchContentPlanCell::updateData(const std::string& text) {
    contentTV->setText(text);
    // The placeholder is put in as ordinary text, so what the view holds is not necessarily the
    // plan's content. Code that needs the content reads the dictionary or goes through
    // placeholder_.
    if (contentTV->text().empty()) {
        contentTV->setTextColor(team::grey(119));
        contentTV->setText(kPlaceholder);
    }
}

void QHMyArchContentPlanCell::btnClick(ui::Button& button) {
    if (auto receiver = delegate.lock()) receiver->myArchContentPlanCellBtnClick(button);
}

// ---- The form.

namespace {
// Needs a form already owned by a shared_ptr, because shared_from_this fails otherwise; it can't
// be used from the constructor.
std::shared_ptr<QHMyArchivePlanCreatController> selfOf(QHMyArchivePlanCreatController& screen) {
    return std::static_pointer_cast<QHMyArchivePlanCreatController>(screen.shared_from_this());
}
}  // namespace

void QHMyArchivePlanCreatController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    auto weak = team::openDayForm<QHMyArchivePlanCreatController>(
        *this, "添加工作计划", "get_plan", [](auto& form, const Json& record) { form.takePlan(record); });

    // Only the form's own text view is the plan's text.
    textObserver_ = core::NotificationCenter::defaultCenter().addObserver(
        ui::kTextViewTextDidChangeNotification, [weak](const core::Notification& note) {
            // The form owns this observer, so the handler holds the form only weakly. contentView_
            // is set when the text row is built; until then notifications are ignored.
            auto screen = weak.lock();
            if (!screen) return;
            auto content = screen->contentView_.lock();
            if (content && ui::isNotificationFrom(note.object, content.get())) screen->getTextViewText(*content);
        });
}

// A nonzero tp_id means that today's plan exists. Its keys are merged into the dictionary, tp_id
// among them, and so go out again with add_plan.
void QHMyArchivePlanCreatController::takePlan(const Json& answer) {
    if (longValue(answer, "tp_id") != 0) {
        // The answer's keys join the plan, but never those the request is made of.
        const Json own = mustParameters();
        for (auto it = answer.begin(); it != answer.end(); ++it)
            if (!own.contains(it.key()) && it.key() != "action") dictionary[it.key()] = it.value();
    } else {
        dictionary["content"] = "";
    }
    // Set for both cases, so the recipient shows even when there is no plan yet. It has to come
    // before the reload, since the rows read their values from the dictionary.
    dictionary["to_name"] = strValue(answer, "to_name").value_or("");
    table->reloadData();
}

void QHMyArchivePlanCreatController::getTextViewText(ui::TextView& view) { dictionary["content"] = view.text(); }

ui::TableViewCellPtr QHMyArchivePlanCreatController::cellForRow(ui::TableView& tableView, const ui::IndexPath& path) {
    auto self = selfOf(*this);
    if (path.section == 0) {
        auto cell = std::dynamic_pointer_cast<QHMyArchiveSentToCell>(tableView.dequeueReusableCell(QHMyArchiveSentToCell::kReuseIdentifier));
        if (!cell) cell = QHMyArchiveSentToCell::make();
        cell->updateData(strValue(dictionary, "to_name").value_or(""));
        return cell;
    }
    if (path.section == 1) {
        auto cell = std::dynamic_pointer_cast<QHMyArchContentPlanCell>(tableView.dequeueReusableCell(QHMyArchContentPlanCell::kReuseIdentifier));
        if (!cell) cell = QHMyArchContentPlanCell::make();
        cell->updateData(strValue(dictionary, "content").value_or(""));
        // These links are renewed on every call because the dequeued cell may be another one than
        // before. contentView_ must follow the cell in use, or the observer would ignore what is
        // typed into it.
        cell->delegate = std::static_pointer_cast<QHMyArchContentPlanCellDelegate>(self);
        cell->contentTV->delegate = std::static_pointer_cast<ui::TextViewDelegate>(self);
        contentView_ = cell->contentTV;
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<QHIconLabelCell>(tableView.dequeueReusableCell("QHIconLabelCell"));
    if (!cell) cell = std::make_shared<QHIconLabelCell>(ui::TableViewCellStyle::Default, "QHIconLabelCell");
    cell->iconImageView->setImage(render::Image::named("mine_shijian"));
    cell->arrowImageView->setHidden(true);
    // The date is the device's current one at the moment the row is built. It is for display and
    // isn't written into the dictionary.
    cell->txtLabel->setText(getDateString(double(std::time(nullptr))));
    auto frame = cell->txtLabel->frame();
    frame.width = 200;
    cell->txtLabel->setFrame(frame);
    return cell;
}

double QHMyArchivePlanCreatController::heightForRow(ui::TableView&, const ui::IndexPath& path) {
    if (path.section == 0) return QHMyArchiveSentToCell::cellForHeight();
    if (path.section == 1) return QHMyArchContentPlanCell::cellForHeight();
    return QHIconLabelCell::cellForHeight();
}

void QHMyArchivePlanCreatController::myArchContentPlanCellBtnClick(ui::Button& button) {
    auto cell = std::dynamic_pointer_cast<QHMyArchContentPlanCell>(findTableViewCell(button.shared_from_this()));
    if (!cell) return;
    // Read through placeholder_ and not straight from the view, whose text may be the placeholder
    // that updateData put there.
    const std::string current = placeholder_.text(*cell->contentTV);
    cell->contentTV->setTextColor(team::grey(51));
    // The word is appended without a separator: "电访" after "陌拜" gives "陌拜电访".
    const std::string text = current + button.currentTitle();
    cell->contentTV->setText(text);
    // Written here directly, so the plan is right whether or not setText from code posts a change
    // notification.
    dictionary["content"] = text;
}

void QHMyArchivePlanCreatController::textViewDidBeginEditing(ui::TextView& view) {
    auto cell = findTableViewCell(view.shared_from_this());
    // Saved before any scrolling, because textViewDidEndEditing goes back to this position.
    contentoffset = table->contentOffset();
    if (cell)
        if (auto path = table->indexPathForCell(*cell)) {
            // The table moves only if the row lies low on the screen. With offset 0, a row at y =
            // 100 gives 150 and stays; a row at y = 300 gives 350, and with a text view 100 high
            // the table scrolls to 270.
            const auto rect = table->rectForRow(*path);
            if (rect.y + 50 - contentoffset.y > 200)
                table->setContentOffset({contentoffset.x, rect.y + view.frame().height - 130}, true);
        }
    placeholder_.didBeginEditing(view);
}

void QHMyArchivePlanCreatController::textViewDidEndEditing(ui::TextView& view) {
    this->view()->endEditing(true);
    table->setContentOffset(contentoffset, true);
    placeholder_.didEndEditing(view);
}

bool QHMyArchivePlanCreatController::shouldChangeText(ui::TextView& view, ui::TextRange range,
                                                      const std::string& replacement) {
    return placeholder_.shouldChangeText(view, range, replacement);
}

void QHMyArchivePlanCreatController::navigationBarRightButtonPressed(ui::Control*) {
    if (submitting_) return;
    // The check looks at the dictionary, not the text view, so a placeholder on the screen doesn't
    // pass as content.
    if (!notEmpty(strValue(dictionary, "content").value_or(""))) {
        HdMsgBox::sharedInstance()->showHUDTextOnly("请填写工作内容", 1.0, view());
        return;
    }
    dictionary["action"] = "add_plan";
    // Set before the request starts and cleared in both callbacks, so a failed submission can be
    // repeated.
    submitting_ = true;
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    std::weak_ptr<QHMyArchivePlanCreatController> weak = selfOf(*this);
    team::send(
        selfOf(*this), dictionary,
        [weak](const Json&, const Json&) {
            // The locked pointer lasts to the end of the callback, so the form is still alive for
            // the reload after it has been popped.
            auto screen = weak.lock();
            if (!screen) return;
            screen->submitting_ = false;
            if (auto receiver = screen->delegate.lock()) receiver->myArchivePlanCreatControllerRefresh();
            if (auto navigation = screen->navigationController()) navigation->popViewController(true);
            screen->table->reloadData();
        },
        [weak] {
            if (auto screen = weak.lock()) screen->submitting_ = false;
        });
}

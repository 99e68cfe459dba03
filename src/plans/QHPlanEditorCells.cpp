/*
 * Builds the rows of the preview editor's table. Constructors lay out the subviews from the screen
 * width, and the text is filled in afterwards, so a row can be used again for other data. Rows
 * with free text measure it with the same font size, width and line spacing for the drawn label
 * and for the static height, and these must change together or the text no longer fits its row.
 * Buttons get no action here except in the name row, which switches itself between reading and
 * editing.
 */
#include "plans/QHPlanEditorCells.h"

#include <nlohmann/json.hpp>

#include "foundation/JsonData.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "plans/PlanSupport.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

// Used both for drawing in setSpacedText and for measuring in the cellForHeight methods, so both
// see the same line count and height.
constexpr double kLineSpacing = 3;

// Asked afresh on each call: frames set in a constructor keep the width of that moment, while
// setSpacedText and the text heights use the width at the time they run.
double screenWidth() { return ui::Screen::size().width; }
ui::Color grey() { return UIColor::colorWithRedi(51, 51, 51); }
ui::Color blueText() { return UIColor::brandBlue(); }

void plainRow(ui::TableViewCell& cell) {
    cell.setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell.setBackgroundColor(ui::Color::white());
}

std::shared_ptr<ui::Button> actionButton(const ui::Rect& frame, const std::string& title) {
    return plans::blueButton(frame, title, 13);
}

std::shared_ptr<ui::Label> label(const ui::Rect& frame, const ui::Color& colour, double size) {
    auto made = std::make_shared<ui::Label>(frame);
    made->setBackgroundColor(ui::Color::clear());
    made->setTextColor(colour);
    made->setFont(UIFont::regular(size));
    return made;
}

// A hairline across the full screen width, with y in the parent's coordinates. It is half a point
// high, which is why stacked layouts move y on by 0.5 after it.
std::shared_ptr<ui::View> line(double y) {
    auto made = std::make_shared<ui::View>(ui::Rect{0, y, screenWidth(), 0.5});
    made->setBackgroundColor(UIColor::colorWithRedi(229, 229, 229));
    return made;
}

// Sets a multi-line text with 3 points between lines and fits the label's height to it.
void setSpacedText(ui::Label& target, const std::string& text, double fontSize) {
    target.setAttributedText(plans::lineSpaced(text, kLineSpacing));
    auto frame = target.frame();
    frame.width = screenWidth() - 20;
    // The width is fixed first because wrapping depends on it. This function does not set the
    // label's font, so fontSize must equal the size the label was built with: 13 for contentLabel,
    // 12 for featureLabel.
    frame.height = plans::measuredHeight(text, fontSize, frame.width, kLineSpacing);
    target.setFrame(frame);
}

}  // namespace

// ---- QHPlanTextFieldCell

std::shared_ptr<QHPlanTextFieldCell> QHPlanTextFieldCell::make() {
    // The delegate and the tap action need a weak pointer to the finished cell, which a
    // constructor cannot supply because no shared_ptr owns the object yet. A cell built directly
    // through the constructor therefore lacks both.
    auto cell = std::make_shared<QHPlanTextFieldCell>("QHPlanTextFieldCell");
    cell->editorTextField->delegate = std::weak_ptr<ui::TextFieldDelegate>(cell);
    // The cell owns the button and the button holds this closure, so capturing a shared pointer
    // would form a cycle and keep the cell alive.
    std::weak_ptr<QHPlanTextFieldCell> weak = cell;
    // Added first, so it runs before the action the editor adds.
    cell->editorBtn->addTarget(
        [weak](ui::Control&) {
            if (auto self = weak.lock()) self->editorBtnClick();
        },
        ui::TouchUpInside);
    return cell;
}

QHPlanTextFieldCell::QHPlanTextFieldCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    plainRow(*this);
    const double width = screenWidth();
    // Leaves 10 points between field and button: on a 320-point screen the field runs from 10 to
    // 250 and the button from 260 to 310.
    editorTextField = std::make_shared<ui::TextField>(ui::Rect{10, 0, width - 80, 45});
    editorTextField->setBackgroundColor(ui::Color::clear());
    editorTextField->setTextColor(grey());
    editorTextField->setFont(UIFont::regular(15));
    contentView()->addSubview(editorTextField);
    editorBtn = actionButton({width - 60, 7, 50, 31}, "编辑");
    contentView()->addSubview(editorBtn);
}

// The button's title is the only record of the mode. It must change before becomeFirstResponder,
// because textFieldShouldBeginEditing refuses focus while the title is still "编辑". An action the
// editor adds later runs after this one and so sees the new title.
void QHPlanTextFieldCell::editorBtnClick() {
    if (editorBtn->currentTitle() == "编辑") {
        editorBtn->setTitle("确定");
        editorTextField->becomeFirstResponder();
    } else {
        editorBtn->setTitle("编辑");
        editorTextField->resignFirstResponder();
    }
}

// A tap straight on the text is refused in reading mode. The compared title also appears in the
// constructor and in editorBtnClick, so all three must change together.
bool QHPlanTextFieldCell::textFieldShouldBeginEditing(ui::TextField&) { return editorBtn->currentTitle() != "编辑"; }

// ---- QHPlanEditLabelCell

QHPlanEditLabelCell::QHPlanEditLabelCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    plainRow(*this);
    const double width = screenWidth();
    editorLabel = label({10, 0, width - 80, 45}, grey(), 14);
    contentView()->addSubview(editorLabel);
    editorBtn = actionButton({width - 60, 7, 50, 31}, "编辑");
    contentView()->addSubview(editorBtn);
}

// ---- QHPlanEditInformationCell

QHPlanEditInformationCell::QHPlanEditInformationCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    plainRow(*this);
    const double width = screenWidth();
    // y runs down the row as labels and hairlines are added: the labels start at 0, 40.5, 81 and
    // 121.5.
    double y = 0;
    nameLabel = label({10, y, width - 20, 40}, blueText(), 14);
    contentView()->addSubview(nameLabel);
    y += 40;
    contentView()->addSubview(line(y));
    y += 0.5;
    ageLabel = label({10, y, width - 20, 40}, grey(), 14);
    contentView()->addSubview(ageLabel);
    y += 40;
    contentView()->addSubview(line(y));
    y += 0.5;
    paytermLabel = label({10, y, width - 20, 40}, grey(), 14);
    contentView()->addSubview(paytermLabel);
    y += 40;
    contentView()->addSubview(line(y));
    y += 0.5;
    // Narrower than the labels above to leave room for the button, whose 30 points sit 5 below the
    // top of this 40-point band.
    yearpriceLabel = label({10, y, width - 80, 40}, grey(), 14);
    contentView()->addSubview(yearpriceLabel);
    detailBtn = actionButton({width - 60, y + 5, 50, 30}, "明细");
    contentView()->addSubview(detailBtn);
}

void QHPlanEditInformationCell::updateData(const Json& dict, const std::string& sex) {
    // With the name "王" and sex "女士" the title reads "王女士投保信息".
    nameLabel->setText(plans::textOf(dict, "insurename") + sex + "投保信息");
    ageLabel->setText("被保险人年龄: " + plans::textOf(dict, "age") + "周岁");
    paytermLabel->setText("缴费期限:        " + plans::textOf(dict, "payterm"));
    yearpriceLabel->setText("年缴保费:        " + plans::textOf(dict, "yearprice") + "元");
}

// ---- QHPlanEditContentCell

double QHPlanEditContentCell::cellForHeight(const Json& block) {
    // The text starts at 55 and has 10 points below it, hence 65: a text 40 points high gives a
    // row of 105. The 13 and the width must match contentLabel.
    return plans::measuredHeight(plans::textOf(block, "content"), 13, screenWidth() - 20, kLineSpacing) + 65;
}

QHPlanEditContentCell::QHPlanEditContentCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    plainRow(*this);
    const double width = screenWidth();
    // Ends 10 points before the picture button: at 320 points wide, the label spans 10 to 160 and
    // the buttons 170 to 250 and 260 to 310.
    nameLabel = label({10, 0, width - 170, 45}, blueText(), 14);
    contentView()->addSubview(nameLabel);
    pictureBtn = actionButton({width - 150, 7, 80, 31}, "插入图片");
    contentView()->addSubview(pictureBtn);
    editorBtn = actionButton({width - 60, 7, 50, 31}, "编辑");
    contentView()->addSubview(editorBtn);
    contentView()->addSubview(line(45));
    // The zero height is provisional; setSpacedText sets the real one once the text is known.
    contentLabel = label({10, 55, width - 20, 0}, grey(), 13);
    contentLabel->setNumberOfLines(0);
    contentView()->addSubview(contentLabel);
}

void QHPlanEditContentCell::updateData(const Json& block) {
    nameLabel->setText(plans::textOf(block, "f_name"));
    pictureBtn->setTitle(notEmpty(plans::textOf(block, "f_img")) ? "修改图片" : "插入图片");
    setSpacedText(*contentLabel, plans::textOf(block, "content"), 13);
}

// ---- QHPlanEditFeatureCell

double QHPlanEditFeatureCell::cellForHeight(const std::string& text) {
    // Uses the same test as updataData, so a 45-point row is one whose line and text are hidden.
    if (!notEmpty(text)) return 45;
    return plans::measuredHeight(text, 12, screenWidth() - 20, kLineSpacing) + 65;
}

QHPlanEditFeatureCell::QHPlanEditFeatureCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    plainRow(*this);
    const double width = screenWidth();
    auto title = label({10, 0, width - 80, 45}, blueText(), 14);
    title->setText("总结计划书特点");
    contentView()->addSubview(title);
    editorBtn = actionButton({width - 60, 7, 50, 31}, "编辑");
    contentView()->addSubview(editorBtn);
    // The member named line hides the helper function of that name, so the call needs the leading
    // "::".
    line = ::line(45);
    contentView()->addSubview(line);
    featureLabel = label({10, 55, width - 20, 0}, grey(), 12);
    featureLabel->setNumberOfLines(0);
    contentView()->addSubview(featureLabel);
}

void QHPlanEditFeatureCell::updataData(const std::string& text) {
    const bool shown = notEmpty(text);
    // Both flags are set on every call, so a reused row that was blank shows its text again. While
    // hidden, the label keeps its former text.
    line->setHidden(!shown);
    featureLabel->setHidden(!shown);
    if (shown) setSpacedText(*featureLabel, text, 12);
}

// ---- QHPlanEditVideoUrlCell

QHPlanEditVideoUrlCell::QHPlanEditVideoUrlCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    plainRow(*this);
    const double width = screenWidth();
    videoLabel = label({10, 0, width - 80, 45}, grey(), 14);
    contentView()->addSubview(videoLabel);
    addBtn = actionButton({width - 60, 7, 50, 31}, "添加");
    contentView()->addSubview(addBtn);
}

void QHPlanEditVideoUrlCell::updataData(const std::string& text) {
    // Prompt and real title share one label, so its text does not tell whether a video has been
    // set.
    videoLabel->setText(notEmpty(text) ? text : "点击添加保险视频");
}

/*
 * Builds two button panels and a plan card in two stages: a constructor creates the subviews, then
 * make() connects them once a shared_ptr to the view exists. A tap runs through the closure set by
 * wire() to a click method, which calls the delegate if it is still alive. The card needs its
 * dictionary set before updateData(), which fills the labels and takes the card height from
 * viewForHeight(). Those two methods use the same clause text, spacing and width, so a change to
 * one must be made in the other.
 */
#include "consult/QHChatMoreView.h"

#include <nlohmann/json.hpp>

#include "consult/ConsultRowParts.h"
#include "consult/QHChatBubbleFactory.h"
#include "foundation/JsonData.h"
#include "platform/render/Image.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

constexpr double kButtonWidth = 70;
constexpr double kButtonHeight = 80;
constexpr double kClauseSpacing = 3;

// A panel button: its picture over a caption along its bottom.
ui::ButtonPtr panelButton(double x, const char* image, const char* caption, ui::LabelPtr* label = nullptr) {
    auto button = std::make_shared<ui::Button>(ui::Rect{x, 0, kButtonWidth, kButtonHeight});
    button->setBackgroundColor(ui::Color::clear());
    button->setImage(render::Image::named(image));
    // The caption fills the lowest 15 points of the button, from y 65 to 80.
    auto text = std::make_shared<ui::Label>(ui::Rect{0, kButtonHeight - 15, kButtonWidth, 15});
    text->setBackgroundColor(ui::Color::clear());
    text->setText(caption);
    text->setTextColor(ui::Color{53.0 / 255, 53.0 / 255, 53.0 / 255, 1});
    text->setFont(UIFont::regular(13));
    text->setTextAlignment(ui::TextAlignment::Center);
    // The caption lies over the button, so it must not take touches itself; a tap on the words
    // then counts as a tap on the button.
    text->setUserInteractionEnabled(false);
    button->addSubview(text);
    // Callers that want to reach the caption later pass a pointer; the others leave it null.
    if (label) *label = text;
    return button;
}

// Connects a tap on the button to a member function of the panel and adds the button to the panel.
// It needs a panel already owned by a shared_ptr, which is why make() calls it and not the
// constructor.
template <typename Panel, typename Action>
void wire(const std::shared_ptr<Panel>& panel, const ui::ButtonPtr& button, Action action) {
    // The panel owns the button and the button owns the closure, so a strong pointer here would
    // form a cycle and keep the panel alive for good.
    std::weak_ptr<Panel> weak = panel;
    button->addTarget(
        [weak, action](ui::Control&) {
            if (auto self = weak.lock()) ((*self).*action)();
        },
        ui::TouchUpInside);
    panel->addSubview(button);
}

std::string caption(const Json& plan) {
    // A price of 0 selects the plan wording, a price of 1 or more the car-insurance wording.
    return intValue(plan, "price") < 1 ? "\"这是为您量身定制的计划书\"" : "\"这是为您量身定制的车险报价\"";
}

}  // namespace

// ---- QHChatMoreView

std::shared_ptr<QHChatMoreView> QHChatMoreView::make(const ui::Rect& frame) {
    // The private Passkey lets make_shared reach the public constructor while keeping other code
    // from building a panel that was never wired.
    auto panel = std::make_shared<QHChatMoreView>(Passkey{}, frame);
    wire(panel, panel->pictureBtn, &QHChatMoreView::pictureBtnClick);
    wire(panel, panel->planBtn, &QHChatMoreView::planBtnClick);
    return panel;
}

QHChatMoreView::QHChatMoreView(Passkey, const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(ui::Color::white());
    pictureBtn = panelButton(15, "common_add_picture", "图片");
    // The buttons sit edge to edge: the first spans x 15 to 85, so this one starts at 85.
    planBtn = panelButton(pictureBtn->frame().maxX(), "common_add_plan", "制作计划书", &planLabel);
}

void QHChatMoreView::pictureBtnClick() {
    if (auto owner = delegate.lock()) owner->addPicture();
}

void QHChatMoreView::planBtnClick() {
    if (auto owner = delegate.lock()) owner->addPlan();
}

// ---- QHClientChatMoreView

std::shared_ptr<QHClientChatMoreView> QHClientChatMoreView::make(const ui::Rect& frame) {
    auto panel = std::make_shared<QHClientChatMoreView>(Passkey{}, frame);
    wire(panel, panel->planBtn, &QHClientChatMoreView::planBtnClick);
    wire(panel, panel->replyBtn, &QHClientChatMoreView::pictureBtnClick);
    return panel;
}

QHClientChatMoreView::QHClientChatMoreView(Passkey, const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(ui::Color::white());
    planBtn = panelButton(0, "common_add_plan", "制作计划书");
    replyBtn = panelButton(planBtn->frame().maxX(), "toolBox_khzx", "常用回复");
}

void QHClientChatMoreView::planBtnClick() {
    if (auto owner = delegate.lock()) owner->addPlan();
}

void QHClientChatMoreView::pictureBtnClick() {
    // This panel has no picture button; the reply button is wired to this method.
    if (auto owner = delegate.lock()) owner->addAnswerModel();
}

// ---- QHConsultPlanView

std::shared_ptr<QHConsultPlanView> QHConsultPlanView::make(const ui::Rect& frame) {
    auto card = std::make_shared<QHConsultPlanView>(Passkey{}, frame);
    card->addSubview(card->bgView);
    card->bgView->addSubview(card->iconImg);
    card->bgView->addSubview(card->txtLabel);
    card->bgView->addSubview(card->titleLabel);
    return card;
}

QHConsultPlanView::QHConsultPlanView(Passkey, const ui::Rect& frame) : ui::View(frame) {
    const double w = frame.width, h = frame.height;
    bgView = std::make_shared<ui::ImageView>(ui::Rect{0, 0, w, h});
    bgView->setBackgroundColor(ui::Color::clear());
    bgView->setCornerRadius(4);
    bgView->setBorderWidth(0.5);
    bgView->setBorderColor(UIColor::blue());
    bgView->setClipsToBounds(true);

    iconImg = std::make_shared<ui::ImageView>(render::Image::named("toolBox_plan_plugin_icon"));
    // Only the origin is changed; the size stays as the image view set it, and the text to the
    // right is placed from it.
    auto icon = iconImg->frame();
    icon.x = 10;
    icon.y = 10;
    iconImg->setFrame(icon);

    // The width leaves 10 points free on the right: with an icon 20 wide the label starts at 40,
    // is w - 50 wide and ends at w - 10.
    txtLabel = std::make_shared<ui::Label>(ui::Rect{icon.maxX() + 10, 10, w - 30 - icon.width, 22});
    txtLabel->setBackgroundColor(ui::Color::clear());
    txtLabel->setFont(UIFont::regular(12));
    txtLabel->setTextColor(UIColor::blue());
    txtLabel->setText("\"这是为您量身定制的计划书\"");

    // The height of 0 lasts until updateData() fits the label to the clauses.
    titleLabel = std::make_shared<ui::Label>(ui::Rect{10, txtLabel->frame().maxY() + 10, w - 40, 0});
    titleLabel->setBackgroundColor(ui::Color::clear());
    titleLabel->setFont(UIFont::regular(12));
    titleLabel->setTextColor(ui::Color::black());
    titleLabel->setNumberOfLines(0);
}

double QHConsultPlanView::viewForHeight(const Json& plan) {
    if (!notEmpty(strValue(plan, "url"))) return 0;
    const std::string clauses = strValue(plan, "clauses").value_or("");
    // 42 is the caption's top margin of 10, its height of 22 and the gap of 10 below it. Clauses
    // measuring 50 would give 42 + 50 + 10 = 102.
    double height = 42;
    if (notEmpty(clauses))
        height += consult::fittedHeight(QHChatPlanCell::clauseText(clauses), 12, 0, kClauseSpacing,
                                        consult::screenWidth() - 60) +
                  10;
    return height;
}

void QHConsultPlanView::updateData() {
    txtLabel->setText(caption(dictionary));
    auto icon = iconImg->frame();
    // Centres the icon on the caption line, whose middle is at y 21; an icon 20 high lands at y
    // 11.
    icon.y = txtLabel->frame().midY() - icon.height / 2;
    icon.x = 10;
    iconImg->setFrame(icon);
    const std::string clauses = strValue(dictionary, "clauses").value_or("");
    titleLabel->setFrame({10, txtLabel->frame().maxY() + 10, consult::screenWidth() - 60, 0});
    consult::fitSpacedText(*titleLabel, QHChatPlanCell::clauseText(clauses), kClauseSpacing, consult::screenWidth() - 60);
    auto card = bgView->frame();
    // Without a "url" this is 0, and because bgView clips to its bounds the icon and labels inside
    // it disappear. The outer view's own frame is not changed here.
    card.height = viewForHeight(dictionary);
    bgView->setFrame(card);
}

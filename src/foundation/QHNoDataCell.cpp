/*
 * Builds a table row that fills the table with a picture, an apology and a tappable feedback line.
 * The constructor creates the subviews without their final positions; dequeue() then has
 * updateDataWith() place them for the table's current frame, so a row made directly needs that
 * call too. A tap travels from the button to the enclosing cell and on to yijianBtnClick(), which
 * pushes the feedback screen.
 */
#include "foundation/QHNoDataCell.h"

#include "platform/ui/TableView.h"

#include "foundation/CommonCellParts.h"
#include "foundation/QHBaseViewController.h"
#include "foundation/UIViewHdEx.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "tools/Extensions/UIColorAdditions.h"

QHNoDataCell::QHNoDataCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    const double w = ui::Screen::size().width;
    setBackgroundColor(ui::Color::clear());
    setClipsToBounds(true);
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);

    imgView = std::make_shared<ui::ImageView>(render::Image::named("bird_1"));
    imgView->setClipsToBounds(true);
    contentView()->addSubview(imgView);

    txtLabel = CommonCellParts::label({0, 0, w, 20}, 13, UIColor::black95(), ui::TextAlignment::Center);
    txtLabel->setText("非常抱歉,暂无内容");
    contentView()->addSubview(txtLabel);

    txtLabel2 = CommonCellParts::label({0, 0, w, 20}, 13, UIColor::black95(), ui::TextAlignment::Center);
    ui::AttributedString link("您也可以前往“意见反馈”提出产品需求");
    ui::TextAttributes blue;
    blue.foregroundColor = UIColor::brandBlue();
    // The range covers the quoted words with both quotation marks: characters 0 to 5 come before
    // them and they take 6 to 11. Rewording the sentence means adjusting these numbers.
    link.addAttributes(blue, {6, 6});
    txtLabel2->setAttributedText(link);
    contentView()->addSubview(txtLabel2);

    yijianBtn = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    yijianBtn->setBackgroundColor(ui::Color::clear());
    // The cell is found from the button, so the action holds nothing that could outlive it.
    yijianBtn->addTarget(
        [](ui::Control& sender) {
            auto cell = std::dynamic_pointer_cast<QHNoDataCell>(
                QHBaseViewController::findTableViewCell(sender.shared_from_this()));
            if (cell) cell->yijianBtnClick();
        },
        ui::TouchUpInside);
    // Added after the label so that the clear button lies on top and receives the touches.
    contentView()->addSubview(yijianBtn);
}

double QHNoDataCell::cellForHeight(const ui::Rect& tableFrame) { return tableFrame.height; }

std::shared_ptr<QHNoDataCell> QHNoDataCell::dequeue(ui::TableView& tableView) {
    auto cell = std::dynamic_pointer_cast<QHNoDataCell>(tableView.dequeueReusableCell(kReuseIdentifier));
    if (!cell) cell = std::make_shared<QHNoDataCell>();
    cell->updateDataWith(tableView.frame());
    return cell;
}

void QHNoDataCell::hideFeedbackLink() {
    // The button is hidden with the text, or an invisible area would still open the feedback page.
    txtLabel2->setHidden(true);
    yijianBtn->setHidden(true);
}

void QHNoDataCell::updateDataWith(const ui::Rect& tableFrame) {
    // In a 320 × 480 table the picture sits at x 100, y 140 and ends at y 220, which puts the
    // 20-high texts at y 225 and 250.
    const ui::Rect image{(tableFrame.width - 120) / 2, (tableFrame.height - 80) / 2 - 60, 120, 80};
    imgView->setFrame(image);
    ui::Rect first = txtLabel->frame();
    first.y = image.maxY() + 5;
    txtLabel->setFrame(first);
    ui::Rect second = txtLabel2->frame();
    second.y = first.maxY() + 5;
    txtLabel2->setFrame(second);
    yijianBtn->setFrame(second);
}

void QHNoDataCell::yijianBtnClick() {
    auto feedback = ui::ScreenRegistry::shared().make("QHFeedbackViewController");
    auto navigation = UIView::findNavigationController(*this);
    // Without a registered screen or an enclosing navigation controller the tap does nothing.
    if (!feedback || !navigation) return;
    feedback->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(feedback, true);
}

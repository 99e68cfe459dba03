#pragma once
// The single row a list shows when it has no records: a picture, an apology, and a line that
// opens the feedback page.
#include <memory>

#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
class TableView;
class ImageView;
class Label;
}  // namespace ui

class QHNoDataCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "QHNoDataCell";

    explicit QHNoDataCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                          std::string reuseIdentifier = kReuseIdentifier);
    const char* className() const override { return "QHNoDataCell"; }

    std::shared_ptr<ui::ImageView> imgView;
    std::shared_ptr<ui::Label> txtLabel;
    std::shared_ptr<ui::Label> txtLabel2;
    std::shared_ptr<ui::Button> yijianBtn;

    // A reused row of `tableView`, or a new one, laid out for the table's frame.
    static std::shared_ptr<QHNoDataCell> dequeue(ui::TableView& tableView);
    // The picture and the apology alone, without the feedback line.
    void hideFeedbackLink();

    // The row fills the table: the height of the table's frame.
    static double cellForHeight(const ui::Rect& tableFrame);
    // Lays the picture and texts out for a table of that frame; the whole second line is the link.
    void updateDataWith(const ui::Rect& tableFrame);
    // Pushes the feedback page, without the tab bar, from the navigation controller this cell
    // is shown in.
    void yijianBtnClick();
};

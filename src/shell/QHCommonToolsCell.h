#pragma once
// The home screen's tool grid: one table row of icon buttons, four a row, each titled below
// its icon; a tap hands the tool's title to the delegate, which opens the tool.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
}

class QHCommonToolsCellDelegate {
public:
    virtual ~QHCommonToolsCellDelegate() = default;
    virtual void commonToolsButtonClick(const std::string& title) = 0;
};

class QHCommonToolsCell : public ui::TableViewCell {
public:
    // The title label inside each tool button.
    static constexpr int64_t kTitleTag = 200;

    QHCommonToolsCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    const char* className() const override { return "QHCommonToolsCell"; }

    // The row height of the grid.
    static double cellForHeight() { return 197; }

    // The tool titles in grid order.
    std::vector<std::string> array;
    std::weak_ptr<QHCommonToolsCellDelegate> delegate;

    // Lays the grid out anew from `array`.
    void updateData();
    // The icon of a home tool, or "" for a title that is not one.
    static std::string getImageName(const std::string& title);
    // A tool button's action: reports the title shown in the button.
    void buttonClick(ui::Button& sender);
};

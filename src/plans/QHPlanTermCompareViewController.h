#pragma once
// The clause comparison list ("条款对比"): other companies' plans the server offers against one
// proposal; a row opens the comparison pager, the bottom button the comparison company chooser.
// Opened by class name (screen values "planid", "myUrl", "planPersonDict").
#include <memory>
#include <string>

#include "foundation/PagedListScreen.h"
#include "foundation/QHHelper.h"
#include "platform/ui/TableView.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

class QHPlanTermCompareCell : public ui::TableViewCell {
public:
    explicit QHPlanTermCompareCell(std::string reuseIdentifier = "QHPlanTermCompareCell");
    const char* className() const override { return "QHPlanTermCompareCell"; }
    // The plan's name, or its clauses' names joined by "+" when the name is blank.
    static std::string titleOf(const Json& record);
    // The title laid out over the screen width less 110, plus 45.
    static double cellForHeight(const Json& record);

    std::shared_ptr<ui::ImageView> logoImg;
    std::shared_ptr<ui::ImageView> arrowImg;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::View> line;

    void updateData(const Json& record);
};

// The plans compared come in one answer: a pull asks again, there is no footer and no
// empty-list row.
class QHPlanTermCompareViewController : public PagedListScreen, public QHScreenValues {
public:
    const char* className() const override { return "QHPlanTermCompareViewController"; }

    std::string planid;
    std::string myUrl;
    Json planPersonDict = Json::object();
    Json dictionary = Json::object();

    void otherBtnClick();

    // QHScreenValues
    void setScreenValue(const std::string& key, const Json& value) override;
    // ui::ViewController
    void viewDidLoad() override;
    // ui::TableViewDelegate
    double heightForHeader(ui::TableView& tableView, int64_t section) override { return 45; }
    double heightForFooter(ui::TableView& tableView, int64_t section) override { return 0.01; }
    ui::ViewPtr viewForHeader(ui::TableView& tableView, int64_t section) override;

protected:
    // PagedListScreen
    void requestPage(int64_t page) override;
    ui::TableViewCellPtr recordCell(ui::TableView& tableView, const Json& record) override;
    double recordHeight(const Json& record) override;
    // Opens the comparison with that company's plan.
    void didSelectRecord(const Json& record) override;
};

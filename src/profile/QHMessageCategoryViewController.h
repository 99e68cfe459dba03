#pragma once
// "消息", the message centre's first page: one row per message category with its newest title
// and its unread count; a row opens that category's list. It only reads the message store.
#include <filesystem>
#include <memory>
#include <vector>

#include "foundation/QHBaseViewController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/TableView.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

class QHMessageCategoryCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "QHMessageCategoryCell";
    static std::shared_ptr<QHMessageCategoryCell> make();
    QHMessageCategoryCell();
    const char* className() const override { return "QHMessageCategoryCell"; }
    static double cellForHeight() { return 70; }

    std::shared_ptr<ui::ImageView> iconImg;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> detailLabel;
    std::shared_ptr<ui::Label> redLabel;
    std::shared_ptr<ui::ImageView> arrowImg;
    std::shared_ptr<ui::View> line;

    // Fills the row of category row + 1 from the whole store.
    void updateData(const Json& store, const ui::IndexPath& indexPath);
};

class QHMessageCategoryViewController : public QHBaseViewController,
                                        public ui::TableViewDataSource,
                                        public ui::TableViewDelegate {
public:
    const char* className() const override { return "QHMessageCategoryViewController"; }

    std::filesystem::path filePath;
    Json dataArray = Json::array();
    std::shared_ptr<ui::TableView> table;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void updateDataList();

    int64_t numberOfRows(ui::TableView&, int64_t) override { return 6; }
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRow(ui::TableView&, const ui::IndexPath&) override { return QHMessageCategoryCell::cellForHeight(); }
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    std::vector<core::Observer> observers_;
};

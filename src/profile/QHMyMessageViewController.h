#pragma once
// The stored push messages of one category, newest first: a tap marks a message read and opens
// the screen its push type names; one message can be deleted and the category cleared. Every
// change is applied to a fresh read of the store and written back whole.
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/QHBaseViewController.h"
#include "foundation/QHHelper.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/TableView.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// The row of every category but task notices.
class QHMyMessageCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "QHMyMessageCell";
    static std::shared_ptr<QHMyMessageCell> make();
    QHMyMessageCell();
    const char* className() const override { return "QHMyMessageCell"; }

    std::shared_ptr<ui::Button> deleteBtn;
    ui::ViewPtr bgView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> readLabel;
    std::shared_ptr<ui::Label> contentLabel;
    ui::ViewPtr line;
    std::shared_ptr<ui::Label> timeLabel;
    std::shared_ptr<ui::ImageView> deleteImageView;

    void updateData(const Json& record);
    // 87 without a body; else 97 plus the body's height at 13 pt with 8-pt line spacing.
    static double cellForHeight(const Json& record);
};

class QHMyMessageViewController : public QHBaseViewController,
                                  public QHScreenValues,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate,
                                  public ui::AlertViewDelegate {
public:
    const char* className() const override { return "QHMyMessageViewController"; }

    int64_t category = 0;
    void setCategory(int64_t value) { category = value; }
    std::filesystem::path filePath;
    Json messageList = Json::array();
    Json dataArray = Json::array();
    std::shared_ptr<ui::TableView> table;
    // The message the delete question is about, taken when it is asked: a push stored meanwhile
    // moves the rows, not the message that goes.
    std::optional<Json> askedDelete;

    // The list's title for a category.
    static std::string titleForCategory(int64_t category);
    // Re-reads the store into messageList; the records of this category.
    Json getMessageListByCategory();
    void updateDataList();

    void deleteBtnClick(ui::Control& sender);
    void stretchBtnClick(ui::Control& sender);
    void isReadStatusChangeAtIndexPath(const ui::IndexPath& indexPath);
    // Opens what the record's type names (nothing for types outside the table).
    void openMessage(const Json& record);

    // QHScreenValues: "category".
    void setScreenValue(const std::string& key, const Json& value) override;

    void viewDidLoad() override;
    void navigationBarRightButtonPressed(ui::Control* sender) override;

    // ui::TableViewDataSource / ui::TableViewDelegate
    int64_t numberOfRows(ui::TableView&, int64_t) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // ui::AlertViewDelegate
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int64_t index) override;

private:
    // Applies `change` to a fresh read of the store and writes it; a failed write shows the
    // file's own list again with "操作失败".
    void rewriteStore(const std::function<void(Json& stored)>& change);
    std::optional<ui::IndexPath> rowOf(ui::Control& sender);
    bool displayDateAt(int64_t row) const;
    std::vector<core::Observer> observers_;
};

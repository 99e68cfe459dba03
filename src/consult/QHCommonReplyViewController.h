#pragma once
// "常用回复": the agent's reply templates on the server, deleted by a swipe, added through
// "添加模版", and handed to the delegate on a tap (the page then closes). Also the template row
// and the editing page.
#include <cstdint>
#include <memory>
#include <string>

#include "consult/ConsultScreenParts.h"
#include "foundation/PagedListScreen.h"
#include "foundation/QHHelper.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"

class QHCommonReplyViewControllerDelegate {
public:
    virtual ~QHCommonReplyViewControllerDelegate() = default;
    virtual void didSelectedCommonReplyWith(const Json& record) {}
};

class QHEditCommonReplyViewControllerDelegate {
public:
    virtual ~QHEditCommonReplyViewControllerDelegate() = default;
    // The saved template as the server returned it; false when it holds no record to list.
    virtual bool commonReplyEditSuccess(const Json& record) { return true; }
};

// One template: up to three lines of its text.
class QHCommonReplyCell : public ui::TableViewCell {
public:
    QHCommonReplyCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    const char* className() const override { return "QHCommonReplyCell"; }

    Json dict;
    void updateData();
    static double cellForHeight(const Json& record);

    ui::LabelPtr contentLabel;
};

class QHCommonReplyViewController : public PagedListScreen, public QHEditCommonReplyViewControllerDelegate {
public:
    const char* className() const override { return "QHCommonReplyViewController"; }

    std::shared_ptr<ui::Button> addButton;
    std::weak_ptr<QHCommonReplyViewControllerDelegate> delegate;

    void editBtnClick();

    // QHEditCommonReplyViewControllerDelegate
    bool commonReplyEditSuccess(const Json& record) override;

    // ui::ViewController
    void viewDidLoad() override;
    // ui::TableViewDataSource
    bool canEditRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override { return true; }
    void commitEditingStyle(ui::TableView& tableView, ui::TableViewCellEditingStyle style,
                            const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    std::string titleForDeleteConfirmationButton(ui::TableView& tableView, const ui::IndexPath& indexPath) override {
        return "删除";
    }

protected:
    // The whole list comes in one answer, asked for once when the page loads.
    void requestPage(int64_t page) override;
    ui::TableViewCellPtr recordCell(ui::TableView& tableView, const Json& record) override;
    double recordHeight(const Json& record) override { return QHCommonReplyCell::cellForHeight(record); }
    void didSelectRecord(const Json& record) override;
};

class QHEditCommonReplyViewController : public QHBaseViewController, public QHScreenValues, public ui::TextViewDelegate {
public:
    static constexpr const char* kPlaceholder = "最多输入225个字符";
    static constexpr size_t kMaxLength = 225;

    const char* className() const override { return "QHEditCommonReplyViewController"; }

    // The template to edit (screen value "dict"); none for a new one.
    Json dict;
    std::weak_ptr<QHEditCommonReplyViewControllerDelegate> delegate;
    void setScreenValue(const std::string& key, const Json& value) override;

    std::shared_ptr<ui::TextView> contentTV;
    std::shared_ptr<ui::Button> submitButton;

    void actionBtnClick();

    // ui::ViewController
    void viewDidLoad() override;
    // ui::TextViewDelegate
    void textViewDidBeginEditing(ui::TextView& view) override;
    void textViewDidEndEditing(ui::TextView& view) override;
    bool shouldChangeText(ui::TextView& view, ui::TextRange range, const std::string& replacement) override;
    void textViewDidChange(ui::TextView& view) override;

private:
    bool endAfterChange_ = false;
};

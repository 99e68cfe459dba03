#pragma once
// The picture choosers: "选择图片" takes a picture from the phone (uploaded to the server) or,
// for a content block, from the server's library, shows the choice large and hands its address
// back ("确认添加"; "删除" hands back none). "选择网络图片" lists the library page by page.
// Opened by class name (screen values "planid", "picUrl", "picType"; the opener through
// QHPlanPicChooseDelegateTaker).
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/PagedListScreen.h"
#include "foundation/QHBaseViewController.h"
#include "foundation/QHHelper.h"
#include "platform/ui/TableView.h"
#include "plans/QHPlanPicChooseViewControllerDelegate.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

class QHPlanNetPicChooseViewControllerDelegate {
public:
    virtual ~QHPlanNetPicChooseViewControllerDelegate() = default;
    virtual void planNetPicChooseViewControllerPicUrl(const std::string& picUrl) = 0;
};

class QHPlanNetPicChooseCell : public ui::TableViewCell {
public:
    explicit QHPlanNetPicChooseCell(std::string reuseIdentifier = "QHPlanNetPicChooseCell");
    const char* className() const override { return "QHPlanNetPicChooseCell"; }
    std::shared_ptr<ui::ImageView> pictureImg;
    std::shared_ptr<ui::Label> idLabel;
    void updateData(const Json& record);
};

// The library keeps its load-more footer (there is no end of the list to tell) and shows no
// empty-list row.
class QHPlanNetPicChooseViewController : public PagedListScreen {
public:
    const char* className() const override { return "QHPlanNetPicChooseViewController"; }
    std::string planid;
    std::weak_ptr<QHPlanNetPicChooseViewControllerDelegate> delegate;
    Json dictionary = Json::object();

    void viewDidLoad() override;

protected:
    // PagedListScreen
    void requestPage(int64_t page) override;
    ui::TableViewCellPtr recordCell(ui::TableView& tableView, const Json& record) override;
    double recordHeight(const Json&) override { return 90; }
    // Hands the picture's large address back and goes back.
    void didSelectRecord(const Json& record) override;
};

class QHPlanPicChooseViewController : public QHBaseViewController,
                                      public QHScreenValues,
                                      public QHPlanPicChooseDelegateTaker,
                                      public QHPlanNetPicChooseViewControllerDelegate,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate {
public:
    const char* className() const override { return "QHPlanPicChooseViewController"; }

    std::string planid;
    std::string picUrl;
    // 1: a content block's picture (phone or library, "删除"); anything else: the phone only.
    int64_t picType = 0;
    std::weak_ptr<QHPlanPicChooseViewControllerDelegate> delegate;
    Json dictionary = Json::object();
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<ui::ImageView> pictureView;

    void addBtnClick();
    void delegateBtnClick();

    // QHScreenValues
    void setScreenValue(const std::string& key, const Json& value) override;
    // QHPlanPicChooseDelegateTaker
    void setPlanPicChooseDelegate(std::weak_ptr<QHPlanPicChooseViewControllerDelegate> taken) override { delegate = taken; }
    // QHPlanNetPicChooseViewControllerDelegate
    void planNetPicChooseViewControllerPicUrl(const std::string& picUrl) override;
    // QHBaseViewController: a picture picked on the phone, saved in the temporary folder.
    void imagePickDone(const std::string& path, const ui::ImagePtr& image, const std::string& name) override;
    // ui::ViewController
    void viewDidLoad() override;
    // ui::TableViewDataSource
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override { return picType == 1 ? 2 : 1; }
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override { return 44; }
    double heightForHeader(ui::TableView& tableView, int64_t section) override { return 0.01; }
    double heightForFooter(ui::TableView& tableView, int64_t section) override;
    ui::ViewPtr viewForFooter(ui::TableView& tableView, int64_t section) override;
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
};

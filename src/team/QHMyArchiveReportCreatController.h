#pragma once
// "添加工作总结": today's work report, loaded first (get_report) and resent with its id when it
// exists: the recipient, the four counts, the work text with up to nine photos (uploaded as
// soon as they are picked) and today's date. "提交" checks the counts and sends add_report.
#include <memory>
#include <vector>

#include "foundation/QHBaseViewController.h"
#include "foundation/WrittenPlaceholder.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/PhotoPicker.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "team/QHMyArchContentPicCell.h"
#include "team/QHMyArchiveReportCreatControllerDelegate.h"

class QHMyArchiveReportCreatController : public QHBaseViewController,
                                         public ui::TableViewDataSource,
                                         public ui::TableViewDelegate,
                                         public ui::TextFieldDelegate,
                                         public ui::TextViewDelegate,
                                         public ui::AssetsPickerControllerDelegate,
                                         public QHMyArchPhotosViewDelegate,
                                         public QHMyArchiveReportCreatDelegateTaker {
public:
    const char* className() const override { return "QHMyArchiveReportCreatController"; }

    Json dictionary = Json::object();
    Json photosArray = Json::array();
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<ui::Button> addpicButton;
    ui::Point contentoffset;
    std::weak_ptr<QHMyArchiveReportCreatControllerDelegate> delegate;

    // The key of count row `row` (0 to 3) and its title.
    static const char* countKey(int64_t row);
    // Takes today's report from the get_report answer; `typed` keys keep what was typed.
    void takeReport(const Json& answer, bool keepTyped = false);
    void addBtnClick();
    void upLoadImages(const std::vector<ui::ImagePtr>& images);
    void networkImageShow(size_t index, const std::vector<std::string>& pictures);
    // The first failed check's message, or nothing when the report may go.
    std::optional<std::string> checkReport() const;

    void viewDidLoad() override;
    void navigationBarRightButtonPressed(ui::Control*) override;
    void imagePickDone(const std::string& path, const ui::ImagePtr& image, const std::string& name) override;
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int64_t index) override;
    void setReportCreatDelegate(std::weak_ptr<QHMyArchiveReportCreatControllerDelegate> taker) override {
        delegate = std::move(taker);
    }

    // QHMyArchPhotosViewDelegate
    void myArchPhotosViewPicClick(int64_t index) override;
    void myArchPhotosViewDeleteClick(int64_t index) override;
    // ui::AssetsPickerControllerDelegate
    void assetsPickerDidFinishPicking(ui::AssetsPickerController& picker, const std::vector<ui::ImagePtr>& images) override;
    void assetsPickerDidCancel(ui::AssetsPickerController& picker) override;
    // ui::TextFieldDelegate
    void textFieldDidBeginEditing(ui::TextField& field) override;
    bool textFieldShouldReturn(ui::TextField& field) override;
    // ui::TextViewDelegate
    void textViewDidBeginEditing(ui::TextView& view) override;
    void textViewDidEndEditing(ui::TextView& view) override;
    bool shouldChangeText(ui::TextView& view, ui::TextRange range, const std::string& replacement) override;

    // ui::TableViewDataSource
    int64_t numberOfSections(ui::TableView&) override { return 4; }
    int64_t numberOfRows(ui::TableView&, int64_t section) override { return section == 1 ? 4 : 1; }
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView&, const ui::IndexPath& indexPath) override;
    double heightForHeader(ui::TableView&, int64_t section) override { return section == 0 ? 10 : 5; }
    double heightForFooter(ui::TableView&, int64_t section) override { return section == 3 ? 10 : 5; }

private:
    std::vector<std::string> photoAddresses() const;
    void save();
    void scrollForEditing(ui::View& view, double extra);
    bool loaded_ = false;      // today's report (or its absence) is known
    bool submitting_ = false;  // a save, or the load before it, is under way
    std::weak_ptr<ui::TextField> fields_[4];
    std::weak_ptr<ui::TextView> contentView_;
    core::Observer fieldObserver_, viewObserver_;
    WrittenPlaceholder placeholder_{QHMyArchContentPicCell::kPlaceholder, 0, ui::Color::gray(0.2), ui::Color::gray(0.467)};
};

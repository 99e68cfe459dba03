#pragma once
// "意见反馈": a module from the server's list, up to 180 characters of text, and the service
// WeChat id that a tap copies; "记录" opens the earlier feedback.
#include <memory>
#include <optional>
#include <string>

#include "foundation/QHBaseViewController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

class QHFeedbackViewController : public QHBaseViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate,
                                 public ui::TextViewDelegate {
public:
    static constexpr size_t kLimit = 180;
    const char* className() const override { return "QHFeedbackViewController"; }

    Json feedback_type_array = Json::array();
    // The form and the request: the user's parameters plus o_class, o_class_Str and o_content.
    Json dictionary = Json::object();
    std::shared_ptr<ui::TableView> table;
    std::optional<std::string> WeChatNum;
    std::shared_ptr<ui::Label> countLabel;
    std::shared_ptr<ui::Label> chooseLabel;
    std::shared_ptr<ui::TextView> mytextView;

    void viewDidLoad() override;
    void getArrayAndWeChat_config();
    void getTextViewText(ui::TextView& textView);
    void navigationBarRightButtonPressed(ui::Control* sender) override;
    void submitBtnClick();
    // "%lu/180" with the text's length in UTF-16 units (or with the length a text view keeps).
    static std::string countText(const std::string& text);
    static std::string countText(size_t units);

    // ui::TableViewDataSource / ui::TableViewDelegate
    int64_t numberOfSections(ui::TableView&) override { return 3; }
    int64_t numberOfRows(ui::TableView&, int64_t) override { return 1; }
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRow(ui::TableView&, const ui::IndexPath& indexPath) override;
    double heightForHeader(ui::TableView&, int64_t section) override { return section == 1 ? 12 : 45; }
    double heightForFooter(ui::TableView&, int64_t section) override { return section == 0 ? 0.01 : section == 1 ? 109 : 12; }
    ui::ViewPtr viewForHeader(ui::TableView&, int64_t section) override;
    ui::ViewPtr viewForFooter(ui::TableView&, int64_t section) override;
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void scrollViewWillBeginDragging(ui::ScrollView&) override;

    // ui::TextViewDelegate
    bool shouldChangeText(ui::TextView& view, ui::TextRange range, const std::string& replacement) override;

    // ui::ActionSheetDelegate
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int64_t index) override;

private:
    core::Observer textObserver_;
};

// One feedback record with its answer, the date and the replied mark.
class QHFeedBackListCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "QHFeedBackListCell";
    static std::shared_ptr<QHFeedBackListCell> make();
    QHFeedBackListCell();
    const char* className() const override { return "QHFeedBackListCell"; }

    ui::ViewPtr bgView;
    std::shared_ptr<ui::Label> contentLabel, replyLabel, timeLabel, statLabel;
    ui::ViewPtr line;
    std::shared_ptr<ui::ImageView> statIV;

    // The first answer's "con" of the record's "o_feedback" (a JSON text), when it holds text.
    static std::optional<std::string> answerOf(const Json& record);
    void updateData(const Json& record);
    static double cellForHeight(const Json& record);
};

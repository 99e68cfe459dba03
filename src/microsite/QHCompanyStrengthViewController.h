#pragma once
// Company strengths "公司优势": the agent's strengths for the micro-site, chosen from the
// system's recommendations or written by hand; a row opens the strength (editable when the
// agent wrote it), a swipe removes it. Ordinary agents may write 3 of their own.
#include <memory>

#include "microsite/MicrositeListScreen.h"
#include "microsite/QHAddStrengthViewController.h"
#include "microsite/QHEditStrengthViewController.h"
#include "microsite/QHStrengthChooseViewController.h"
#include "platform/ui/TableView.h"

namespace ui {
class Label;
}  // namespace ui

class QHCompanyStrengthCell : public ui::TableViewCell {
public:
    QHCompanyStrengthCell();
    static constexpr const char* kIdentifier = "QHCompanyStrengthCell";
    const char* className() const override { return "QHCompanyStrengthCell"; }
    Json dict;
    std::shared_ptr<ui::Label> contentLabel;
    void updateData();
    static double cellForHeight(const Json& record);
};

class QHCompanyStrengthViewController : public MicrositeCellList<QHCompanyStrengthCell>,
                                        public QHStrengthChooseViewControllerDelegate,
                                        public QHAddStrengthViewControllerDelegate,
                                        public QHEditStrengthViewControllerDelegate {
public:
    const char* className() const override { return "QHCompanyStrengthViewController"; }

    Json dictionary;

    // How many strengths the agent wrote (those the ordinary-user limit counts).
    size_t ownCount() const;

    // "  添加": the sheet "系统推荐" / "手动添加".
    void addAction() override;

    // The pages' reports.
    void strengthChooseSuccess() override;
    void addCompanyStrengthSuccess() override;
    void editCompanyStrengthSuccess(const Json& changed) override;

    // ui::ActionSheetDelegate
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int64_t index) override;

    void viewDidLoad() override;

protected:
    void requestPage(int64_t page) override;
    // The strength opens (editable when the agent wrote it).
    void didSelectRecord(const Json& record) override;
    void sendDelete(const Json& record, const std::string& id, DeleteReply reply) override;
};

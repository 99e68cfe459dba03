#pragma once
// Writing a new company strength "添加公司优势": at most 255 UTF-16 units, sent with "提交".
#include <memory>

#include "foundation/QHBaseViewController.h"
#include "foundation/WrittenPlaceholder.h"
#include "platform/ui/TextView.h"

class QHAddStrengthViewControllerDelegate {
public:
    virtual ~QHAddStrengthViewControllerDelegate() = default;
    virtual void addCompanyStrengthSuccess() = 0;
};

// The placeholder of the strength pages.
inline constexpr const char* kStrengthPlaceholder = "输入公司优势(最多输入255个字符)";

// The strength pages' white panel under the bar, with its text view (returned).
std::shared_ptr<ui::TextView> addStrengthPanel(ui::View& root);

class QHAddStrengthViewController : public QHBaseViewController, public ui::TextViewDelegate {
public:
    QHAddStrengthViewController();
    const char* className() const override { return "QHAddStrengthViewController"; }

    std::weak_ptr<QHAddStrengthViewControllerDelegate> delegate;
    std::shared_ptr<ui::TextView> contentTV;
    Json dictionary;

    // "提交".
    void actionBtnClick();

    void textViewDidBeginEditing(ui::TextView& view) override;
    void textViewDidEndEditing(ui::TextView& view) override;
    bool shouldChangeText(ui::TextView& view, ui::TextRange range, const std::string& replacement) override;

    void viewDidLoad() override;

private:
    WrittenPlaceholder placeholder_;
    bool sending_ = false;
};

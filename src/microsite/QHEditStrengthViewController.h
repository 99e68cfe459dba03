#pragma once
// One company strength "查看公司优势": read-only, except the agent's own, which "修改" makes
// editable and "保存" sends.
#include <memory>

#include "foundation/QHBaseViewController.h"
#include "foundation/WrittenPlaceholder.h"
#include "platform/ui/TextView.h"

class QHEditStrengthViewControllerDelegate {
public:
    virtual ~QHEditStrengthViewControllerDelegate() = default;
    // The changed strength as the server answered it.
    virtual void editCompanyStrengthSuccess(const Json& changed) = 0;
};

class QHEditStrengthViewController : public QHBaseViewController, public ui::TextViewDelegate {
public:
    QHEditStrengthViewController();
    const char* className() const override { return "QHEditStrengthViewController"; }

    Json dict;
    std::weak_ptr<QHEditStrengthViewControllerDelegate> delegate;
    std::shared_ptr<ui::TextView> contentTV;
    bool isEdit = false;
    Json dictionary;

    // "修改" / "保存".
    void navigationBarRightButtonPressed(ui::Control* sender) override;
    void editStrengthAction();

    void textViewDidBeginEditing(ui::TextView& view) override;
    void textViewDidEndEditing(ui::TextView& view) override;
    bool shouldChangeText(ui::TextView& view, ui::TextRange range, const std::string& replacement) override;

    void viewDidLoad() override;

private:
    WrittenPlaceholder placeholder_;
    bool sending_ = false;
};

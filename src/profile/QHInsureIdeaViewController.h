/*
 * Declares the page that edits the suggestion in one text view, with editing callbacks that swap
 * the hint in and out and a button that saves.
 */
#pragma once
// "个性签名": the agent's insurance suggestion, at most 50 characters, shown in shared articles.
#include <memory>
#include <string>

#include "foundation/QHBaseViewController.h"
#include "platform/ui/TextView.h"

class QHInsureIdeaViewController : public QHBaseViewController, public ui::TextViewDelegate {
public:
    // Serves as a marker too: a text equal to it counts as nothing entered.
    static constexpr const char* kHint = "投保建议会显示在您分享的文章中(建议不要超过50个字符)";
    const char* className() const override { return "QHInsureIdeaViewController"; }
    std::shared_ptr<ui::TextView> txtView;

    void viewDidLoad() override;
    void buttonClick();
    void popView();

    // ui::TextViewDelegate
    void textViewDidBeginEditing(ui::TextView& view) override;
    void textViewDidEndEditing(ui::TextView& view) override;
    bool shouldChangeText(ui::TextView& view, ui::TextRange range, const std::string& replacement) override;
};

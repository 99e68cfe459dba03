#pragma once
// Edits one text of a proposal (a content block's text or the features summary); "完成" hands
// the text back to the delegate and returns, the back button returns without telling it.
#include <memory>
#include <string>

#include "foundation/QHBaseViewController.h"
#include "foundation/QHHelper.h"
#include "foundation/JsonData.h"

namespace ui {
class TextView;
}

class QHPlanEditContentControllerDelegate {
public:
    virtual ~QHPlanEditContentControllerDelegate() = default;
    virtual void planEditContentControllerContent(const std::string& content) {}
};

class QHPlanEditContentController : public QHBaseViewController, public QHScreenValues {
public:
    const char* className() const override { return "QHPlanEditContentController"; }

    std::string myTitle;
    std::string content;
    std::weak_ptr<QHPlanEditContentControllerDelegate> delegate;
    std::shared_ptr<ui::TextView> textView;

    // QHScreenValues: "myTitle", "content".
    void setScreenValue(const std::string& key, const Json& value) override {
        if (key == "myTitle") myTitle = json_convert::toText(value).value_or("");
        else if (key == "content") content = json_convert::toText(value).value_or("");
    }
    // QHBaseViewController ("完成")
    void navigationBarRightButtonPressed(ui::Control* sender) override;
    // ui::ViewController
    void viewDidLoad() override;
};

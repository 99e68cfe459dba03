#pragma once
// The showcase's upload page "添加照片": a title of at most 25 UTF-16 units and one picked
// picture, sent with "完成".
#include <memory>
#include <string>

#include "foundation/QHBaseViewController.h"
#include "foundation/WrittenPlaceholder.h"
#include "platform/ui/TextView.h"

namespace ui {
class Button;
}

class QHCreateFengcaiViewControllerDelegate {
public:
    virtual ~QHCreateFengcaiViewControllerDelegate() = default;
    virtual void fengcaiCreateSuccess() = 0;
};

class QHCreateFengcaiViewController : public QHBaseViewController, public ui::TextViewDelegate {
public:
    static constexpr const char* kPlaceholder = "添加照片描述(如果是证书,此处请填写证书名称,最多输入25个字符)";
    static constexpr size_t kMaxUnits = 25;

    QHCreateFengcaiViewController();
    const char* className() const override { return "QHCreateFengcaiViewController"; }

    std::weak_ptr<QHCreateFengcaiViewControllerDelegate> delegate;
    std::shared_ptr<ui::TextView> editTV;
    std::shared_ptr<ui::Button> picButton;
    // The request's parameters (a copy of the user's legacy-route set).
    Json dictionary;
    // The picture picked last; kept by the page, so another screen's pick cannot replace it.
    ui::ImagePtr picture;

    void picButtonClick();
    // "完成": checks, then the upload.
    void navigationBarRightButtonPressed(ui::Control* sender) override;
    void imagePickDone(const std::string& path, const ui::ImagePtr& image, const std::string& name) override;

    // ui::TextViewDelegate
    void textViewDidBeginEditing(ui::TextView& view) override;
    void textViewDidEndEditing(ui::TextView& view) override;
    bool shouldChangeText(ui::TextView& view, ui::TextRange range, const std::string& replacement) override;

    void viewDidLoad() override;

private:
    WrittenPlaceholder placeholder_;
    bool uploading_ = false;
};

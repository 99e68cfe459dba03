#pragma once
// "信息发布": an agent publishes a short post (15 to 100 characters) in one of six categories to
// the peer community; a published post is announced so the lists reload, and the composer
// closes a second after "发布成功". Three categories keep their answers private.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "consult/ConsultScreenParts.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextView.h"

class QHCreatePostViewController : public QHBaseViewController, public ui::TextViewDelegate {
public:
    static constexpr const char* kPlaceholder = "你想说点什么(100字内)";
    static constexpr const char* kCreatePostNotification = "NSNotification_Peers_CreatePost";

    struct Category {
        const char* title;
        int64_t number;
        bool isPrivate;
    };
    // The six categories in display order (button tags 1 to 6).
    static const std::vector<Category>& categories();

    const char* className() const override { return "QHCreatePostViewController"; }

    std::vector<ui::ButtonPtr> tagArray;
    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::TextView> textV;
    ui::ViewPtr typeView;
    ui::LabelPtr privateLabel;
    std::shared_ptr<ui::Button> submitBtn;
    // The chosen category number.
    int64_t tag = 1;
    bool isSending() const { return sending_; }

    void buttonClick(const ui::Button& sender);
    void submitBtnClick();
    void popView();

    // ui::ViewController
    void viewDidLoad() override;

    // ui::TextViewDelegate
    void textViewDidBeginEditing(ui::TextView& view) override;
    void textViewDidEndEditing(ui::TextView& view) override;
    bool shouldChangeText(ui::TextView& view, ui::TextRange range, const std::string& replacement) override;
    void textViewDidChange(ui::TextView& view) override;

private:
    void loadMessageTypeData();
    void loadMessageToSeeView();
    void select(const ui::ButtonPtr& button);
    static void alert(const std::string& message);

    bool sending_ = false;
    bool endAfterChange_ = false;
    core::ScopedTimer popTimer_;
};

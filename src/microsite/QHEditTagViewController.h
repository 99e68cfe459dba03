#pragma once
// The insurance tags editor "修改我的保险标签": the agent's tags from the server as boxes with a
// delete mark, a field to add one (at most 10 UTF-16 units; 3 tags for ordinary agents, 5 for
// certified ones), and "完成", which saves the whole list back.
#include <memory>
#include <string>
#include <vector>

#include "foundation/QHBaseViewController.h"
#include "platform/ui/TextField.h"

namespace ui {
class Button;
class ScrollView;
}  // namespace ui
class OrdinaryUserLimit;

class QHEditTagViewController : public QHBaseViewController, public ui::TextFieldDelegate, public ui::AlertViewDelegate {
public:
    static constexpr size_t kCertifiedLimit = 5;
    static constexpr size_t kMaxUnits = 10;
    static constexpr double kLineHeight = 45;
    // Said when "完成" is tapped with tags added before the saved ones could be read.
    static constexpr const char* kUnreadTagsNotice = "已保存的标签读取失败，正在重新读取";

    const char* className() const override { return "QHEditTagViewController"; }

    // The boxes' frames for tags laid out in a view `viewWidth` wide on a `screenWidth` screen:
    // at most five a line, lines 45 apart.
    static std::vector<ui::Rect> layoutTags(const std::vector<std::string>& tags, double viewWidth, double screenWidth);

    std::vector<std::string> tagArray;
    std::vector<std::string> newTagArray;
    // Whether the server's list arrived; until it did, "完成" saves nothing: with tags added it
    // says so and reads the list again, the added tags kept after the saved ones.
    bool loaded() const { return loaded_; }

    std::shared_ptr<ui::ScrollView> scrollView;
    ui::ViewPtr tagView;
    ui::ViewPtr actionView;
    std::shared_ptr<ui::TextField> tagTF;

    void loadTags();
    // "添加标签".
    void addBtnClick();
    // A box's delete mark: removes every tag equal to the box's.
    void removeTag(const std::string& tag);
    void refreshTagView();
    // "完成".
    void finishBtnClick();
    void popView();

    // ui::TextFieldDelegate
    void textFieldDidBeginEditing(ui::TextField& field) override;
    bool textFieldShouldReturn(ui::TextField& field) override;

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

private:
    void showAlert(const std::string& message);
    void slidePanel(double y);
    void storeTags();

    bool loaded_ = false;
    bool loading_ = false;
    bool saving_ = false;
    bool popped_ = false;
    std::shared_ptr<OrdinaryUserLimit> limit_;
};

#pragma once
// The interest picker: up to four tags, chosen from preset buttons or typed (2 to 5 Chinese
// characters) and added, shown as removable labels above the input row. It reports the chosen
// tags on "确定" and the cancel on "取消"; its owner presents and dismisses it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/OTagEntity.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

class QHCustomerTagViewDelegate {
public:
    virtual ~QHCustomerTagViewDelegate() = default;
    virtual void didSubmitCustomerTagView(const std::vector<std::string>& tags) {}
    virtual void dismissCustomerTagView() {}
};

class QHCustomerTagView : public ui::View, public ui::TextFieldDelegate {
    struct Passkey {};

public:
    static constexpr size_t kMaxTags = 4;
    static constexpr double kRowPitch = 45;

    static std::shared_ptr<QHCustomerTagView> make(const ui::Rect& frame, std::vector<std::string> presets);
    QHCustomerTagView(Passkey, const ui::Rect& frame);
    const char* className() const override { return "QHCustomerTagView"; }

    // The chosen tags, in the order chosen.
    std::vector<std::string> getTagArray;
    std::weak_ptr<QHCustomerTagViewDelegate> delegate;

    std::shared_ptr<ui::View> bgView;
    std::shared_ptr<ui::View> getTagView;
    std::shared_ptr<ui::View> tagView;
    std::shared_ptr<ui::View> defaultTagView;
    std::shared_ptr<ui::TextField> editTF;
    std::vector<std::shared_ptr<ui::Button>> presetButtons;
    bool isTyping() const { return typing_; }

    // Replaces the chosen tags (taken without limit) and redraws.
    void setExistedItems(const std::vector<std::string>& items);

    // Lays out one row of `tags` at height `y` within `width`, removing the placed tags from
    // the front of the list; the placed tags come back with their x and y.
    static std::vector<OTagEntity> caculteLayout(std::vector<OTagEntity>& tags, double y, double width);
    // Every row of `tags`, one every 45 points from y 0.
    static std::vector<OTagEntity> flowLayout(std::vector<OTagEntity> tags, double width);

    void tagBtnAction(const std::string& tag);
    void addBtnClick();
    void deleteAction(const std::string& labelText);
    void cancelBtnClick();
    void submitBtnClick();
    void refreshGetTagView();

    // ui::TextFieldDelegate
    void textFieldDidBeginEditing(ui::TextField& field) override;
    bool textFieldShouldReturn(ui::TextField& field) override;

    // Whether a typed tag holds only the Chinese characters a tag may have (U+4E01 to U+9FFE).
    static bool isChineseOnly(const std::string& text);

private:
    void build(std::vector<std::string> presets);
    void placePanel(double chosenHeight);
    void alert(const std::string& message, const std::string& button = "确定");
    double lowerHeight_ = 0;
    double chosenHeight_ = 0;
    bool typing_ = false;
};

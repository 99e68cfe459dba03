#pragma once
// The rows of the preview editor: the proposal name, the theme, the insured person's summary,
// a content block, the features summary and the video. Each exposes its buttons so the editor
// attaches its actions; heights come from class methods so the editor can ask before a row
// exists. Text rows measure their text as they draw it (app font, 3 points between lines).
#include <memory>
#include <string>

#include "platform/core/Json.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

class QHPlanTextFieldCell : public ui::TableViewCell, public ui::TextFieldDelegate {
public:
    static std::shared_ptr<QHPlanTextFieldCell> make();
    explicit QHPlanTextFieldCell(std::string reuseIdentifier);
    const char* className() const override { return "QHPlanTextFieldCell"; }
    static double cellForHeight() { return 45; }

    std::shared_ptr<ui::TextField> editorTextField;
    std::shared_ptr<ui::Button> editorBtn;

    // "编辑" starts editing the name ("确定"); "确定" ends it.
    void editorBtnClick();
    // ui::TextFieldDelegate: only after "编辑" was tapped.
    bool textFieldShouldBeginEditing(ui::TextField& field) override;
};

class QHPlanEditLabelCell : public ui::TableViewCell {
public:
    explicit QHPlanEditLabelCell(std::string reuseIdentifier = "QHPlanEditLabelCell");
    const char* className() const override { return "QHPlanEditLabelCell"; }
    static double cellForHeight() { return 45; }

    std::shared_ptr<ui::Label> editorLabel;
    std::shared_ptr<ui::Button> editorBtn;
};

class QHPlanEditInformationCell : public ui::TableViewCell {
public:
    explicit QHPlanEditInformationCell(std::string reuseIdentifier = "QHPlanEditInformationCell");
    const char* className() const override { return "QHPlanEditInformationCell"; }
    static double cellForHeight() { return 160; }

    std::shared_ptr<ui::Button> detailBtn;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> ageLabel;
    std::shared_ptr<ui::Label> paytermLabel;
    std::shared_ptr<ui::Label> yearpriceLabel;

    // The creation answer's summary; `sex` is "男士" or "女士". A value the answer lacks shows
    // as nothing inside its fixed wording.
    void updateData(const Json& dict, const std::string& sex);
};

class QHPlanEditContentCell : public ui::TableViewCell {
public:
    explicit QHPlanEditContentCell(std::string reuseIdentifier = "QHPlanEditContentCell");
    const char* className() const override { return "QHPlanEditContentCell"; }
    // The block text's height as drawn plus the 45-point title band and 10 points above and
    // below the text.
    static double cellForHeight(const Json& block);

    std::shared_ptr<ui::Button> editorBtn;
    std::shared_ptr<ui::Button> pictureBtn;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> contentLabel;

    void updateData(const Json& block);
};

class QHPlanEditFeatureCell : public ui::TableViewCell {
public:
    explicit QHPlanEditFeatureCell(std::string reuseIdentifier = "QHPlanEditFeatureCell");
    const char* className() const override { return "QHPlanEditFeatureCell"; }
    // 45 for a blank text, else the text's height as drawn plus 65.
    static double cellForHeight(const std::string& text);

    std::shared_ptr<ui::Button> editorBtn;
    std::shared_ptr<ui::Label> featureLabel;
    std::shared_ptr<ui::View> line;

    void updataData(const std::string& text);
};

class QHPlanEditVideoUrlCell : public ui::TableViewCell {
public:
    explicit QHPlanEditVideoUrlCell(std::string reuseIdentifier = "QHPlanEditVideoUrlCell");
    const char* className() const override { return "QHPlanEditVideoUrlCell"; }
    static double cellForHeight() { return 45; }

    std::shared_ptr<ui::Button> addBtn;
    std::shared_ptr<ui::Label> videoLabel;

    // A blank title shows the row's prompt "点击添加保险视频".
    void updataData(const std::string& text);
};

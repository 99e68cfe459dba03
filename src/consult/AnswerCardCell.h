#pragma once
// The white card of one answer, shared by the consultation answers and the peer post answers:
// avatar, name with the level picture beside it, "city  company", the answer time at the right
// and the whole answer text. The two rows differ only in the record keys they read.
#include <memory>
#include <string>

#include "platform/core/Json.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

class AnswerCardCell : public ui::TableViewCell {
public:
    // The record keys of one kind of answer.
    struct Keys {
        const char* avatar;
        const char* name;
        const char* time;
        const char* content;
    };

    AnswerCardCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier, Keys keys);

    // The card; its height is set by updateData.
    ui::ViewPtr bgView;
    // The own-answer mark ("dialogue_talk" at the card's top right), hidden until the list
    // shows it.
    ui::ImageViewPtr imageIV;

    std::shared_ptr<ui::Button> avatarBtn;
    ui::LabelPtr nameLabel;
    ui::ImageViewPtr levalIcon;
    ui::LabelPtr cityCompanyLabel;
    ui::LabelPtr timeLabel;
    ui::LabelPtr contentLabel;

    void updateData(const Json& answer);

protected:
    // The answer text's fitted height at W − 97 (any number of lines) + 75.
    static double heightFor(const Json& answer, const char* contentKey);

private:
    Keys keys_;
};

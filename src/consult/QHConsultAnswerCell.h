#pragma once
// The row of one agent's answer under a client consultation. The consultation detail shows the
// own-answer mark (imageIV) on the current user's answers; a tap is the detail's.
#include <string>

#include "consult/AnswerCardCell.h"

class QHConsultAnswerCell : public AnswerCardCell {
public:
    QHConsultAnswerCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    const char* className() const override { return "QHConsultAnswerCell"; }

    // The row height of an answer record ("qa_content").
    static double cellForHeight(const Json& answer) { return heightFor(answer, "qa_content"); }
};

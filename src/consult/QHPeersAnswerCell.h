#pragma once
// The row of one answer under a peer post. The post detail shows the own-answer mark
// (imageIV) on the current user's answers; a tap is the detail's.
#include <string>

#include "consult/AnswerCardCell.h"

class QHPeersAnswerCell : public AnswerCardCell {
public:
    QHPeersAnswerCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    const char* className() const override { return "QHPeersAnswerCell"; }

    // The row height of an answer record ("answer_content").
    static double cellForHeight(const Json& answer) { return heightFor(answer, "answer_content"); }
};

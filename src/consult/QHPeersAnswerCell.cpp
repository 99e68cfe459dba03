/*
 * Hands the shared answer card the four record keys it reads.
 */
#include "consult/QHPeersAnswerCell.h"

QHPeersAnswerCell::QHPeersAnswerCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : AnswerCardCell(style, reuseIdentifier, {"ue_avatar", "ue_name", "answer_time", "answer_content"}) {}

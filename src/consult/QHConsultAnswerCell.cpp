/*
 * Passes the base card the record keys; "qa_content" is also what cellForHeight measures.
 */
#include "consult/QHConsultAnswerCell.h"

QHConsultAnswerCell::QHConsultAnswerCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : AnswerCardCell(style, reuseIdentifier, {"avatar", "name", "qa_update_date", "qa_content"}) {}

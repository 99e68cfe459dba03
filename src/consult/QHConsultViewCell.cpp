/*
 * Fills a consultation row from a record and works out its height. Both updateData and
 * cellForHeight read the question from "q_title", so a change of key must be made in both.
 */
#include "consult/QHConsultViewCell.h"

#include "consult/ConsultRowParts.h"
#include "foundation/JsonData.h"

QHConsultViewCell::QHConsultViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : PostCardCell(style, reuseIdentifier) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
}

double QHConsultViewCell::cellForHeight(const Json& record) { return heightForText(strValue(record, "q_title")); }

void QHConsultViewCell::updateData(const Json& record) {
    showAvatar(strValue(record, "u_avatar"));
    namelabel->setText(consult::askerName(record, "u_nick"));
    // Missing fields become empty text, so a reused row does not keep the previous record's value.
    cityCompanyLabel->setText(strValue(record, "city").value_or(""));
    timeLabel->setText(strValue(record, "q_update_date").value_or(""));
    layoutBody(strValue(record, "q_title"), strValue(record, "q_answer_count").value_or(""));
}

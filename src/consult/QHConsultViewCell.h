#pragma once
// The row of the live and answered consultation lists (and of the favourite consultations): the
// asker's avatar, name and city, the question's date, up to two lines of the question and the
// answer count beside "我来说两句". Nothing in it reacts to touches: a tap is the row's.
#include <string>

#include "consult/PostCardCell.h"
#include "platform/core/Json.h"

class QHConsultViewCell : public PostCardCell {
public:
    QHConsultViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    const char* className() const override { return "QHConsultViewCell"; }

    // Fills the row from a consultation record.
    void updateData(const Json& record);
    // The title's fitted height (two lines at most) + 117; 102 for an empty or blank title.
    static double cellForHeight(const Json& record);
};

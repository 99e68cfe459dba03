#pragma once
// The row of one peer post in the agent-zone lists and the agent's own exchange lists: author
// avatar, name and level picture, city and company, post time, up to two lines of the post, the
// post's category tag at the left of the bottom line and the answer count with "我来说两句" at
// its right. A tap is the list's.
#include <memory>
#include <string>

#include "consult/PostCardCell.h"
#include "platform/core/Json.h"

class QHAgentoneCell : public PostCardCell {
public:
    QHAgentoneCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    const char* className() const override { return "QHAgentoneCell"; }

    // Fills and lays out the row from a post record.
    void updateData(const Json& post);
    // The row height of a post: the text's fitted height (two lines at most) + 117; 102 for a
    // post without text.
    static double cellForHeight(const Json& post);

    ui::ImageViewPtr levalIcon;
    ui::LabelPtr markLabel;
};

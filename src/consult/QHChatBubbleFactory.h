#pragma once
// The rows of the conversation page: each chat message becomes an optional time line, the
// author's round avatar and a stretched speech bubble on the left or the right, holding a text,
// a picture or a plan proposal (its text, a caption and its clause list). The factory picks
// the kind for a message, fills a reusable cell and tells the row height. Nothing reacts to taps.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Json.h"
#include "platform/net/CancelToken.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

class QHChatBubbleCell : public ui::TableViewCell {
public:
    enum class Side { None, Left, Right };

    QHChatBubbleCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    const char* className() const override { return "QHChatBubbleCell"; }

    Json dict;
    virtual void updateData();
    static double cellForHeight(const Json&) { return 70; }

    // The side of a message: by "ra" (1 or more: the user's own on the right) or else "qa"
    // (2 right, 1 left, other values none).
    static Side sideOf(const Json& message);
    // 30 with a time line ("create_date" above 0), else 10.
    static double topOf(const Json& message);

    ui::LabelPtr timeLabel;
    ui::ImageViewPtr avatar;
    ui::ImageViewPtr bubble;

protected:
    // Sizes the bubble and puts avatar and bubble on the message's side.
    Side placeBubble(ui::Size size);
};

class QHChatTextCell : public QHChatBubbleCell {
public:
    QHChatTextCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    const char* className() const override { return "QHChatTextCell"; }
    void updateData() override;
    static double cellForHeight(const Json& message);

    ui::LabelPtr contentLabel;
};

class QHChatImageCell : public QHChatBubbleCell {
public:
    QHChatImageCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    const char* className() const override { return "QHChatImageCell"; }
    void updateData() override;
    // Uses the picture's size once known; a square of half the screen width until then (and
    // when the picture cannot be had).
    static double cellForHeight(const Json& message);

    // The picture's size in points, once measured.
    static std::optional<ui::Size> pictureSize(const std::string& url);
    // Fetches the picture (through the image cache) to read its size from its header, never
    // decoding it; `done` hears whether a size was found. Nothing is fetched for an address already measured or already failed.
    [[nodiscard]] static net::CancelToken measurePicture(const std::string& url, std::function<void(bool)> done);
    static bool needsMeasuring(const std::string& url);
    // The view size of a picture bubble's picture.
    static ui::Size viewSize(const std::string& url);

    ui::ImageViewPtr imageView;
};

class QHChatPlanCell : public QHChatTextCell {
public:
    static constexpr double kBubbleWidth = 240;

    QHChatPlanCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    const char* className() const override { return "QHChatPlanCell"; }
    void updateData() override;
    static double cellForHeight(const Json& message);
    // The clause list: one clause a line.
    static std::string clauseText(const std::string& clauses);

    ui::ViewPtr line;
    ui::ImageViewPtr iconImg;
    ui::LabelPtr txtLabel;
    ui::LabelPtr titleLabel;
};

class QHChatBubbleFactory {
public:
    enum class Kind { None, Text, Image, Plan };
    static Kind kindOf(const Json& message);
    static ui::TableViewCellPtr tableView(ui::TableView& table, const Json& message);
    static double cellHeightWithMessageItem(const Json& message);
};

#pragma once
// Rows of the home family that no screen shows at present: a row of training pictures and one
// entry of the activity timeline. The home still answers the training row's delegate.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
class ImageView;
class Label;
class ScrollView;
}  // namespace ui

class AutoAdPageScrollView;

// A banner row of invitation pictures; without records it shows the fixed invitation twice.
class QHAdCell : public ui::TableViewCell {
public:
    QHAdCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    const char* className() const override { return "QHAdCell"; }
    static double cellForHeight() { return 85; }
    // The record shown when the list is empty.
    static Json invitationRecord();

    // One picture per record ("imgurl"); an empty list shows the invitation twice.
    void updateData(const Json& list);

    const std::shared_ptr<AutoAdPageScrollView>& adView() const { return adView_; }

private:
    std::shared_ptr<AutoAdPageScrollView> adView_;
};

class QHEliteCellDelegate {
public:
    virtual ~QHEliteCellDelegate() = default;
    virtual void didSelectTeXunByURL(const std::string& url) {}
};

// Seven training pictures side by side; a tap hands the training list's address to the delegate.
class QHEliteCell : public ui::TableViewCell {
public:
    QHEliteCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    const char* className() const override { return "QHEliteCell"; }
    static double cellForHeight() { return 110; }
    // The trainings shown, in order.
    static const std::vector<std::string>& trainingIds();

    void updateData();
    void buttonClick(int64_t tag);

    std::shared_ptr<ui::ScrollView> scrollView;
    std::weak_ptr<QHEliteCellDelegate> delegate;
};

// One activity of the timeline: avatar, blue point on a vertical line, and a bubble with the
// user's name and text above the time and what was shared or answered.
class QHWhatHappenCell : public ui::TableViewCell {
public:
    QHWhatHappenCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    const char* className() const override { return "QHWhatHappenCell"; }
    // The row height of an activity record, from its two texts as drawn.
    static double cellForHeight(const Json& record);

    // The record shown; updateDataAtIndexPath draws it.
    Json dict;
    void updateDataAtIndexPath(const ui::IndexPath& indexPath);

    // "name : content" and "time verb “title”" of a record.
    static std::string nameContentText(const Json& record);
    static std::string shareText(const Json& record);

    std::shared_ptr<ui::ImageView> avatarImg;
    std::shared_ptr<ui::ImageView> bluePointImg;
    std::shared_ptr<ui::ImageView> bubbleImg;
    std::shared_ptr<ui::Label> nameContentLabel;
    std::shared_ptr<ui::Label> shareLabel;
    ui::ViewPtr vLine;
};

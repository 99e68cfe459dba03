#pragma once
// The consultation row of the article search (and its bordered copy for the collection search):
// the asker's avatar and nick name, when the question was last answered, the asker's city, the
// question with the search keyword in red, a reply-count button, the question's tag chips and a
// quote strip. Also the two small views it is made of. Nothing here reacts to a tap.
#include <memory>
#include <string>
#include <vector>

#include "foundation/OTagEntity.h"
#include "platform/core/Json.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Text.h"

// Tag chips: short texts in outlined boxes coloured green, orange and blue in turn, packed in
// rows of at most five, 40 points apart.
class QHTagLayoutView : public ui::View {
public:
    static constexpr double kRowPitch = 40;
    static constexpr double kChipHeight = 30;

    explicit QHTagLayoutView(const ui::Rect& frame);
    const char* className() const override { return "QHTagLayoutView"; }

    // Replaces the chips (empty texts make none) and sets the view's height.
    void updateDataByArray(const std::vector<std::string>& tags);
    // The height the chips of `tags` take in a view `width` wide (empty texts make none, as
    // drawn); 40 when there is none.
    static double viewForHeight(const std::vector<std::string>& tags, double width);
    // Lays out one row at `y` from the first tags of `tags` (at most five) in a view `width`
    // wide (0: the screen's): removes the placed tags and returns them with their places.
    static std::vector<OTagEntity> caculteLayout(std::vector<OTagEntity>& tags, double y, double width);
    // Every chip of `tags` with its place, row after row.
    static std::vector<OTagEntity> layout(const std::vector<std::string>& tags, double width);

    // The non-empty texts as tags in the chips' font.
    static std::vector<OTagEntity> entities(const std::vector<std::string>& tags);
};

// The grey strip under a consultation: how many quotes it received and their average price.
class QHOfferAveragePriceView : public ui::View {
    struct Passkey {};

public:
    static std::shared_ptr<QHOfferAveragePriceView> make(const ui::Rect& frame);
    QHOfferAveragePriceView(Passkey, const ui::Rect& frame);
    const char* className() const override { return "QHOfferAveragePriceView"; }

    void updateDataCount(const std::string& count, const std::string& price);
    static double viewForHeight() { return 30; }
    // "已获得报价 N次,均价 P元" with the count and the price in blue italics.
    static ui::AttributedString priceText(const std::string& count, const std::string& price);

    ui::ImageViewPtr carImage;
    ui::LabelPtr priceLabel;
};

class QHClientConsultCell : public ui::TableViewCell {
public:
    QHClientConsultCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    const char* className() const override { return "QHClientConsultCell"; }

    Json dictionary;
    std::string keyword;
    // Fills the row from `dictionary` and `keyword`.
    void updateData();
    // Title height at W − 20 + 100, plus the chips and the quote strip when shown.
    static double cellForHeight(const Json& record);

    // The title with every occurrence of `keyword` (left to right, without overlap) in red.
    static ui::AttributedString titleText(const std::string& title, const std::string& keyword);
    // The non-empty tag texts of "keyLabel"; a missing one has none.
    static std::vector<std::string> tagsOf(const Json& record);

    ui::ViewPtr bgView;
    std::shared_ptr<ui::Button> avatarBtn;
    std::shared_ptr<ui::Button> replyBtn;
    ui::LabelPtr nameLabel;
    ui::LabelPtr timeLabel;
    ui::ImageViewPtr locationImg;
    ui::LabelPtr locationLabel;
    ui::LabelPtr contentLabel;
    std::shared_ptr<QHTagLayoutView> tagView;
    std::shared_ptr<QHOfferAveragePriceView> priceView;

protected:
    // The bordered copy is 20 narrower: inset is 20 there, 0 here.
    QHClientConsultCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier, double inset);
    static double heightFor(const Json& record, double inset);

private:
    double inset_ = 0;
};

// The same row as a bordered card 20 points narrower.
class QHClientConsultSearchCell : public QHClientConsultCell {
public:
    QHClientConsultSearchCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    const char* className() const override { return "QHClientConsultSearchCell"; }
    static double cellForHeight(const Json& record) { return heightFor(record, 20); }
};

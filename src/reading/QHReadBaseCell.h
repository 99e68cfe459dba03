#pragma once
// The rows of the older article lists: a white card with the title, a picture area with the
// vote-word flag in its corner, the short text of text-and-picture articles, the date and author
// line, a "我要分享" button that shares straight to WeChat Moments, and under the card an optional
// strip with a "more" pill. The three kinds fill the picture area: one picture, one picture with
// a play mark, or a picture set. Rows are made and measured through QHReadV5Factory.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Json.h"
#include "platform/ui/Image.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

class QHReadBaseCell : public ui::TableViewCell {
public:
    QHReadBaseCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    const char* className() const override { return "QHReadBaseCell"; }

    ui::ViewPtr bgView;
    ui::ViewPtr contentImgView;
    std::shared_ptr<ui::ImageView> flagImg;
    std::shared_ptr<ui::Button> shareBtn;
    // The strip's button; the older feed gives it its action.
    std::shared_ptr<ui::Button> moreBtn;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> guideLabel;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> moreLabel;
    // The record shown, set by the factory.
    Json dict;

    // Fills the row for items[indexPath.row]; `isShowMore` 1 keeps the strip hidden.
    virtual void updateDataWithItems(const Json& items, int64_t row, int32_t isShowMore);
    static double cellForHeightWithItems(const Json& items, int64_t row, int32_t isShowMore);
    // Text-and-picture records show their short text.
    static bool isShowGuideLabelWithItem(const Json& record);
    // The strip shows under the last row of a run of one kind and under the list's last row,
    // unless `isShowMore` is 1.
    static bool isShowMoreWithItems(const Json& items, int64_t row, int32_t isShowMore);
    // The vote word's picture for "max_word_id" 1-7; null otherwise.
    static ui::ImagePtr getflagImageAtIndex(int64_t index);
    static std::string flagImageNameAtIndex(int64_t index);

    // Shares the row's article to WeChat Moments once its picture was fetched (or failed).
    void shareBtnClick();

    // The article link the share carries (the feed's reader address).
    static std::string shareAddress(const Json& record);
};

// One picture ("type_id" 0).
class QHReadTxtPicCell : public QHReadBaseCell {
public:
    QHReadTxtPicCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    const char* className() const override { return "QHReadTxtPicCell"; }
    std::shared_ptr<ui::ImageView> imgView;
    void updateDataWithItems(const Json& items, int64_t row, int32_t isShowMore) override;
};

// One picture with a play mark ("type_id" 1).
class QHReadVideoCell : public QHReadBaseCell {
public:
    QHReadVideoCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    const char* className() const override { return "QHReadVideoCell"; }
    std::shared_ptr<ui::ImageView> imgView;
    std::shared_ptr<ui::ImageView> startImg;
    void updateDataWithItems(const Json& items, int64_t row, int32_t isShowMore) override;
};

// A large picture and two small ones (any other "type_id").
class QHReadCartoonCell : public QHReadBaseCell {
public:
    QHReadCartoonCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    const char* className() const override { return "QHReadCartoonCell"; }
    std::shared_ptr<ui::ImageView> imgView1;
    std::shared_ptr<ui::ImageView> imgView2;
    std::shared_ptr<ui::ImageView> imgView3;
    void updateDataWithItems(const Json& items, int64_t row, int32_t isShowMore) override;
};

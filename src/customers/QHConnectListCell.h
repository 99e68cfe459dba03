#pragma once
// A talk record on a customer's time line: a blue dot and line, the date, the text (three lines
// while folded), the photos once unfolded, and "查看更多" / "点击收起". The fold state lives in
// the record ("isOff"); the row computes its height from the record.
#include <cstdint>
#include <memory>

#include "foundation/QHNineGridImgView.h"
#include "platform/core/Json.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

class QHConnectListCellDelegate {
public:
    virtual ~QHConnectListCellDelegate() = default;
    virtual void didChangeItemWithState(const Json& record) = 0;
    virtual void didSelectedImageAtIndex(int64_t index, const Json& images) = 0;
};

class QHConnectListCell : public ui::TableViewCell, public QHNineGridImgViewDelegate {
    struct Passkey {};

public:
    static constexpr const char* kReuseIdentifier = "QHConnectListCell";
    static constexpr int64_t kFoldLabelTag = 999;

    static std::shared_ptr<QHConnectListCell> make(const std::string& reuseIdentifier = kReuseIdentifier);
    QHConnectListCell(Passkey, const std::string& reuseIdentifier);
    const char* className() const override { return "QHConnectListCell"; }

    static bool isOff(const Json& record);
    static bool isShowMore(const Json& record);
    static double cellForHeight(const Json& record);
    // The text's height as the row lays it out (three lines while folded).
    static double textHeight(const Json& record);

    Json dict;
    std::weak_ptr<QHConnectListCellDelegate> delegate;
    std::shared_ptr<ui::View> pointView;
    std::shared_ptr<ui::View> blueLine;
    std::shared_ptr<ui::Label> timeLabel;
    std::shared_ptr<ui::Label> messageLabel;
    std::shared_ptr<ui::Button> moreBtn;
    std::shared_ptr<QHNineGridImgView> gridImgView;
    std::shared_ptr<ui::View> line;

    void updateData();
    void moreBtnClick();

    // QHNineGridImgViewDelegate
    void didSelectedImageAtIndex(int64_t index) override;

private:
    void build();
};

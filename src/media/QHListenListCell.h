#pragma once
// The lesson row: an optional day header, the title with the playing mark, length and tag, and
// favourite and share buttons. The daily list and the collected lessons show it with a header
// where the day changes; the play-list panel's row is the same without a header.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "media/MediaCommon.h"
#include "foundation/QHShareButtonsView.h"
#include "platform/core/Json.h"
#include "platform/services/MessageComposer.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
class TableView;
class ImageView;
class Label;
}  // namespace ui

class QHListenListCellDelegate {
public:
    virtual ~QHListenListCellDelegate() = default;
    // Declared for the list; the row never calls it.
    virtual void didSelectListenActionWithIndex(int64_t index) {}
};

class QHListenListCell : public ui::TableViewCell,
                         public QHShareButtonsViewDelegate,
                         public services::MessageComposeViewControllerDelegate {
public:
    static constexpr const char* kReuseIdentifier = "QHListenListCell";
    static constexpr int64_t kFavouriteTag = 1;
    static constexpr int64_t kShareTag = 2;

    explicit QHListenListCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                              const std::string& reuseIdentifier = kReuseIdentifier);
    const char* className() const override { return "QHListenListCell"; }

    // The record shown; the row never changes it.
    Json dict;
    std::weak_ptr<QHListenListCellDelegate> delegate;
    void setDict(const Json& record) { dict = record; }
    // Told with the row's record after a favourite changed its `is_collected`, so the owner's
    // list keeps the new state.
    std::function<void(const Json& record)> onRecordChanged;

    // Lays the row out from dict; `last` (the record of the row above, or null) decides the
    // day header.
    void updateDataWith(const Json& last);
    // A reused row of `tableView`, or a new one, showing `record` under `last`.
    static std::shared_ptr<QHListenListCell> dequeue(ui::TableView& tableView, const Json& record, const Json& last);
    // 90 with a day header (first row, or another day than the row above), else 60.
    static double cellForHeightWithItem(const Json& item, const Json& lastItem);
    static bool isSameDay(const std::optional<std::string>& date1, const std::optional<std::string>& date2);

    void buttonAction(ui::Button& sender);
    void collectWithYesOrNo(bool selected);

    // QHShareButtonsViewDelegate
    void selectShareButton(int index) override;
    void dismissShareButtonsView() override;
    // services::MessageComposeViewControllerDelegate
    void messageComposeViewControllerDidFinishWithResult(services::MessageComposeViewController& controller,
                                                         services::MessageComposeResult result) override;

    std::shared_ptr<ui::Label> timeLabel;
    std::shared_ptr<ui::Button> titleBtn;
    std::shared_ptr<ui::ImageView> lengthImg;
    std::shared_ptr<ui::Label> lengthLabel;
    std::shared_ptr<ui::ImageView> tagImg;
    std::shared_ptr<ui::Label> tagLabel;
    std::shared_ptr<ui::Button> favBtn;
    std::shared_ptr<ui::Button> shareBtn;
    ui::ViewPtr line;
    media::ShareFlow share{5};

protected:
    // Lays the row out under a header of `headerHeight` in a row `rowHeight` high.
    void layoutRow(double headerHeight, double rowHeight);

private:
    void goToLogin();
    std::weak_ptr<QHListenListCell> weakSelf();
};

// The play-list panel's row: the lesson row without a day header, always 60 high.
class QHListenListNoTimeCell : public QHListenListCell {
public:
    static constexpr const char* kReuseIdentifier = "QHListenListNoTimeCell";
    explicit QHListenListNoTimeCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                    const std::string& reuseIdentifier = kReuseIdentifier);
    const char* className() const override { return "QHListenListNoTimeCell"; }
    void updateData();
    static double cellForHeight() { return 60; }
};

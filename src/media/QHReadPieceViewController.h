#pragma once
// The piece feed "分享段子" of the reading tab: a header picture that opens publishing, then the
// pieces page by page; a piece can be liked, unfolded, copied by a long press, and its pictures
// opened in the photo browser. The last first page is kept and shown at once.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/QHMenuLabel.h"
#include "media/QHPieceCell.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/TableView.h"
#include "reading/RecordListScreen.h"

class QHReadPieceViewController : public RecordListScreen, public QHPieceCellDelegate, public QHMenuLabelDelegate {
public:
    static constexpr const char* kCacheKey = "pieceList";
    const char* className() const override { return "QHReadPieceViewController"; }

    std::shared_ptr<QHMenuLabel> selectedLbl;

    int64_t page() const { return list().page(); }
    void loadNewReadData() { loadNewTableData(); }
    void loadMoreReadData() { loadMoreTableData(); }
    void headerBtnClick();
    // The like button of a row.
    void flagBtnClick(ui::Button& sender);

    // ui::ViewController
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // ui::TableViewDataSource
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForHeader(ui::TableView& tableView, int64_t section) override;
    double heightForFooter(ui::TableView& tableView, int64_t section) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    // QHPieceCellDelegate
    void reloadRowAtIndexPath(const ui::IndexPath& indexPath, const Json& record) override;
    void clickPhotoAtIndex(int64_t index, const std::vector<std::string>& photos) override;
    // QHMenuLabelDelegate
    void menuLabelshouldCopy(QHMenuLabel& label) override;

protected:
    void requestPage(int64_t page) override;
    ui::TableViewCellPtr recordCell(ui::TableView& tableView, const Json& record) override;
    double recordHeight(const Json& record) override;

private:
    core::Observer loginObserver_;
};

namespace media {
// A piece after a like answer: liked when the message is "点赞成功", else unliked, the count moved
// by one and never below 0.
Json likeAnswered(const Json& piece, const std::optional<std::string>& message);
// Applies a like answer to the piece with `pieceId` in `pieces` (nothing when it is gone). The
// index of the changed piece, or -1.
int64_t applyLike(Json& pieces, const std::string& pieceId, const std::optional<std::string>& message);
// Keeps one highlighted copy label: clears the previous one when another is pressed.
void keepSelectedLabel(std::shared_ptr<QHMenuLabel>& selected, QHMenuLabel& pressed);
// Opens the photo browser at `index` over the addresses, by push on `navigation`'s stack.
void openPhotos(ui::ViewController& host, int64_t index, const std::vector<std::string>& photos);
}  // namespace media

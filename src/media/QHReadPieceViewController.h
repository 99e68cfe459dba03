#pragma once
// The piece feed "分享段子" of the reading tab: a header picture that opens publishing, then the
// pieces page by page; a piece can be liked, unfolded, copied by a long press, and its pictures
// opened in the photo browser. The last first page is kept and shown at once.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/PagedList.h"
#include "foundation/QHBaseViewController.h"
#include "media/QHMenuLabel.h"
#include "media/QHPieceCell.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/TableView.h"

class QHReadPieceViewController : public QHBaseViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate,
                                  public QHPieceCellDelegate,
                                  public QHMenuLabelDelegate {
public:
    static constexpr const char* kCacheKey = "pieceList";
    const char* className() const override { return "QHReadPieceViewController"; }

    Json dataArray = Json::array();
    std::shared_ptr<ui::TableView> table;
    PagedList list;
    std::shared_ptr<QHMenuLabel> selectedLbl;
    bool loaded = false;

    int64_t page() const { return list.page(); }
    void loadNewReadData();
    void loadMoreReadData();
    void headerBtnClick();
    // The like button of a row.
    void flagBtnClick(ui::Button& sender);

    // ui::ViewController
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // ui::TableViewDataSource
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeader(ui::TableView& tableView, int64_t section) override;
    double heightForFooter(ui::TableView& tableView, int64_t section) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    // QHPieceCellDelegate
    void reloadRowAtIndexPath(const ui::IndexPath& indexPath, const Json& record) override;
    void clickPhotoAtIndex(int64_t index, const std::vector<std::string>& photos) override;
    // QHMenuLabelDelegate
    void menuLabelshouldCopy(QHMenuLabel& label) override;

private:
    void loadReadData(int64_t page);
    std::weak_ptr<QHReadPieceViewController> weakSelf();
    core::Observer loginObserver_;
};

namespace media {
// Applies a like answer to the piece with `pieceId` in `pieces` (nothing when it is gone): liked
// when the message is "点赞成功", else unliked, the count moved by one and never below 0. The
// index of the changed piece, or -1.
int64_t applyLike(Json& pieces, const std::string& pieceId, const std::optional<std::string>& message);
// Keeps one highlighted copy label: clears the previous one when another is pressed.
void keepSelectedLabel(std::shared_ptr<QHMenuLabel>& selected, QHMenuLabel& pressed);
// Opens the photo browser at `index` over the addresses, by push on `navigation`'s stack.
void openPhotos(ui::ViewController& host, int64_t index, const std::vector<std::string>& photos);
}  // namespace media

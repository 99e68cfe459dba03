#pragma once
// "我的交流": the agent's own side of the peer community, the posts the agent started ("我发起的")
// and the ones the agent took part in ("我参与的"), under its own blue bar and a two-segment
// strip whose blue mark slides under the chosen segment. Also the list of started posts and the
// row with delete and hide buttons that no screen shows.
#include <cstdint>
#include <memory>
#include <string>

#include "consult/ConsultScreenParts.h"
#include "consult/QHPeersOnlineCell.h"
#include "foundation/SegmentPageController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

class QHMinePeersViewController : public SegmentPageController {
public:
    static constexpr int64_t kMarkTag = 10;

    const char* className() const override { return "QHMinePeersViewController"; }

    ui::ViewPtr segmentTopView;
    int32_t segItemCount = 0;
    std::shared_ptr<ui::Button> backButton;
    ui::ViewPtr mark() const;

    void navigationBarLeftButtonPressed();
    // Shows page `index` and slides the mark under its segment.
    void titleStripDidChange(int64_t index) override;
    // Selects the segment and moves the mark, leaving the page shown as it is.
    void setSegmentControlViewIndex(int64_t index);

    // ui::ViewController
    void viewDidLoad() override;

private:
    void moveMark(int64_t index, bool animated);
};

// "我发起的": the agent's own posts, page by page; a row opens the post's detail.
class QHMyPeerViewController : public PagedListScreen {
public:
    const char* className() const override { return "QHMyPeerViewController"; }
    void viewDidLoad() override;

protected:
    void requestPage(int64_t page) override;
    ui::TableViewCellPtr recordCell(ui::TableView& tableView, const Json& record) override;
    double recordHeight(const Json& record) override;
    void didSelectRecord(const Json& record) override;
};

// A peers-online row with "删除" and "隐藏"/"取消隐藏" under its text; the buttons do nothing.
class QHMyPeerCell : public QHPeersOnlineCell {
public:
    QHMyPeerCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    const char* className() const override { return "QHMyPeerCell"; }
    void updateData() override;

    std::shared_ptr<ui::Button> deleteBtn;
    std::shared_ptr<ui::Button> hideBtn;
};

#pragma once
// "我的红包": every red packet of the agent (usable, spent and expired) as cards, page by page.
// Once the last page is in it stores how many are usable in the user record and announces the
// count, so the Mine tab's counter follows. "帮助" opens the red-packet help page.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/PagedList.h"
#include "foundation/QHBaseViewController.h"
#include "platform/core/Json.h"
#include "platform/ui/TableView.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// One red packet as a card: amount on the left, origin, use and validity on the right; grey
// once it is spent or expired.
class QHRedGoodsCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "QHRedGoodsCell";
    explicit QHRedGoodsCell(std::string reuseIdentifier = kReuseIdentifier);
    const char* className() const override { return "QHRedGoodsCell"; }
    static double cellForHeight() { return 147; }

    Json dict;
    std::shared_ptr<ui::ImageView> bgImgView;
    std::shared_ptr<ui::Label> priceLabel;
    std::shared_ptr<ui::Label> yuanLabel;
    std::shared_ptr<ui::Label> fromLabel;
    std::shared_ptr<ui::Label> typeLabel;
    std::shared_ptr<ui::Label> timeLabel;

    // Fills the card from `dict`.
    void updateData();
};

class QHRedGoodsViewController : public QHBaseViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate {
public:
    const char* className() const override { return "QHRedGoodsViewController"; }

    // The help page's address: the main base, "tlhelp" and "info/73902" with nothing between.
    static std::string helpAddress();
    // How many of `records` can still be spent.
    static uint64_t usableCount(const Json& records);

    // The request parameters: a copy of the user's parameters taken at load, with "page" and
    // "type" set for each request.
    Json dict = Json::object();
    // Every record loaded so far, in the server's order.
    Json dataArray = Json::array();
    std::shared_ptr<ui::TableView> table;
    // The page last asked for; a failed load-more gives its page back.
    int64_t page() const { return list_.page(); }

    // Requests page `page` (the list chose it).
    void loadRedGoodList(int64_t page);
    void loadNewTableData() { list_.refresh(); }
    void loadMoreTableData() { list_.loadMore(); }
    // Stores the usable count of `dataArray` as the user's "red" and announces it.
    void updateRedCount();

    void navigationBarRightButtonPressed(ui::Control* sender) override;

    // ui::TableViewDataSource / ui::TableViewDelegate
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // ui::ViewController
    void viewDidLoad() override;

private:
    PagedList list_;
    bool firstAnswered_ = false;
};

#pragma once
// "我的红包": every red packet of the agent (usable, spent and expired) as cards, page by page.
// Once the last page is in it stores how many are usable in the user record and announces the
// count, so the Mine tab's counter follows. "帮助" opens the red-packet help page.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/PagedListScreen.h"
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

class QHRedGoodsViewController : public PagedListScreen {
public:
    const char* className() const override { return "QHRedGoodsViewController"; }

    // The help page's address: the main base, "tlhelp" and "info/73902" with nothing between.
    static std::string helpAddress();
    // How many of `records` can still be spent.
    static uint64_t usableCount(const Json& records);

    // The request parameters: a copy of the user's parameters taken at load, with "page" and
    // "type" set for each request.
    Json dict = Json::object();
    // The page last asked for; a failed load-more gives its page back.
    int64_t page() const { return list().page(); }

    // Stores the usable count of the packets listed as the user's "red" and announces it.
    void updateRedCount();

    void navigationBarRightButtonPressed(ui::Control* sender) override;

    // ui::ViewController
    void viewDidLoad() override;

protected:
    void requestPage(int64_t page) override;
    ui::TableViewCellPtr recordCell(ui::TableView& tableView, const Json& record) override;
    double recordHeight(const Json& record) override;
};

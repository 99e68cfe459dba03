#pragma once
// "红包选择": the agent toggles red packets on and off for a payment while the bar at the bottom
// shows the chosen sum beside the amount due; "结算" hands the choice back to the opener and
// closes. Opened by the paid certification page and the skin purchase; sends no request.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/QHBaseViewController.h"
#include "foundation/QHHelper.h"
#include "platform/core/Json.h"
#include "platform/ui/TableView.h"
#include "shell/QHRedGoodsSelectControllerDelegate.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

// One offered red packet.
class QHRedGoodsSelectCell : public ui::TableViewCell {
public:
    explicit QHRedGoodsSelectCell(std::string reuseIdentifier = {});
    const char* className() const override { return "QHRedGoodsSelectCell"; }
    static double cellForHeight() { return 147; }
    // A consumed or expired packet cannot be spent.
    static bool isUsable(const Json& record);
    // The date shown after "有效期至": the first ten characters of "expire_date", or all of a
    // shorter one.
    static std::string expireDateText(const Json& record);

    Json dict;
    std::shared_ptr<ui::Button> selectButton;
    std::shared_ptr<ui::ImageView> backImage;
    std::shared_ptr<ui::Label> moneyLabel;
    std::shared_ptr<ui::Label> yuanLabel;
    std::shared_ptr<ui::Label> captionLabel;
    std::shared_ptr<ui::Label> fromLabel;
    std::shared_ptr<ui::Label> useLabel;
    std::shared_ptr<ui::Label> timeLabel;

    // Fills the row from `dict` and clears the button's selected look.
    void updateData();
};

class QHRedGoodsSelectController : public QHBaseViewController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate,
                                   public QHScreenValues,
                                   public QHRedGoodsSelectDelegateTaker {
public:
    const char* className() const override { return "QHRedGoodsSelectController"; }

    std::weak_ptr<QHRedGoodsSelectControllerDelegate> delegate;
    // Set by the opener: the packets on offer, those chosen before, the amount due in yuan.
    Json redArray = Json::array();
    Json selectReds = Json::array();
    double totleMoney = 0;

    // Taken at load: the rows, the current choice in the order chosen and its sum.
    Json dataArray = Json::array();
    Json selectRedArray = Json::array();
    double selectMoney() const { return double(selectCents_) / 100; }

    std::shared_ptr<ui::TableView> tableview;
    ui::ViewPtr resultsView;
    std::shared_ptr<ui::Label> redMoneyLabel;
    std::shared_ptr<ui::Button> settlementButton;

    void initResultsView();
    void upDataResultsView();
    // A row's toggle (tag 100 + row).
    void selectButtonClick(ui::Button& button);
    // "结算".
    void settlementClick();

    // QHScreenValues: "redArray", "selectReds", "totleMoney".
    void setScreenValue(const std::string& key, const Json& value) override;
    // QHRedGoodsSelectDelegateTaker
    void setRedGoodsSelectDelegate(std::weak_ptr<QHRedGoodsSelectControllerDelegate> taken) override {
        delegate = std::move(taken);
    }

    // ui::TableViewDataSource / ui::TableViewDelegate
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // ui::ViewController
    void viewDidLoad() override;

private:
    bool isChosen(const Json& record) const;
    int64_t selectCents_ = 0;
};

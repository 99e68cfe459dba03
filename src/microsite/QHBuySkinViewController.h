#pragma once
// Buying one micro-site skin: the price and the balance from the server, the agent's skin red
// packets chosen in the red-packet chooser, and the amount due split in whole cents into red
// packets, then the balance, then an outside payment (WeChat Pay or the Alipay page). When red
// packets and balance cover it, "确认支付" buys the skin, applies it, tells the preview and goes
// back to it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/QHBaseViewController.h"
#include "platform/core/Json.h"
#include "shell/QHRedGoodsSelectControllerDelegate.h"

namespace ui {
class Button;
class Label;
class ScrollView;
}  // namespace ui

// The outside methods: 0 Alipay, 1 WeChat Pay.
class QHBuySkinActionViewDelegate {
public:
    virtual ~QHBuySkinActionViewDelegate() = default;
    virtual void didSelectBuyType(int64_t type) {}
};

// The offered outside methods as radio rows (Alipay first); one row is always selected.
class QHBuySkinActionView : public ui::View {
public:
    static constexpr double kRowHeight = 60;
    // Rows for the comma-separated method text ("alipay", "wxpay").
    static std::shared_ptr<QHBuySkinActionView> make(const ui::Rect& frame, const std::string& payType);
    // 120 for two entries, 60 for one, 0 otherwise.
    static double viewForHeight(const std::string& payType);
    // The methods of the rows, top to bottom, for a method text.
    static std::vector<int64_t> methodsFor(const std::string& payType);

    struct Key {
        explicit Key() = default;
    };
    QHBuySkinActionView(Key, const ui::Rect& frame) : ui::View(frame) {}
    const char* className() const override { return "QHBuySkinActionView"; }

    std::weak_ptr<QHBuySkinActionViewDelegate> delegate;
    const std::vector<int64_t>& methods() const { return methods_; }
    // The method of the selected row; -1 without rows.
    int64_t selectedMethod() const;
    // A row's radio button (tags 100 and 101): selects its row.
    void selectBtnClick(ui::Button& button);
    // Selects the row (a tap anywhere on it) and tells the delegate.
    void selectRow(size_t index);

private:
    std::vector<int64_t> methods_;
    std::vector<std::shared_ptr<ui::Button>> buttons_;
};

// Told after a skin paid by red packets and balance was bought and applied.
class QHBuySkinViewControllerDelegate {
public:
    virtual ~QHBuySkinViewControllerDelegate() = default;
    virtual void buySkinSuccess() {}
};

class QHBuySkinViewController : public QHBaseViewController,
                                public QHBuySkinActionViewDelegate,
                                public QHRedGoodsSelectControllerDelegate {
public:
    const char* className() const override { return "QHBuySkinViewController"; }

    // How an amount due splits, in cents: what the balance pays and what remains outside.
    struct Split {
        int64_t account = 0;
        int64_t value = 0;
        bool operator==(const Split&) const = default;
    };
    static Split split(int64_t total, int64_t red, int64_t balance);

    // The skin record (set before the push) and the preview to tell.
    Json dict;
    std::weak_ptr<QHBuySkinViewControllerDelegate> delegate;

    // Requests start from copies of the user's parameter sets, made at load; each request adds
    // its own keys to a copy, so none carries another's.
    Json dictreq;
    Json dictAskreq;
    // The price answer's data; whether one arrived.
    Json dictionary = Json::object();
    bool priceLoaded() const { return priceLoaded_; }
    Json redGoodsArray = Json::array();
    // The red packets chosen in the chooser (the chooser's answer method has the other name).
    Json chosenRedArray = Json::array();
    std::string redIDstring;
    // The amount due's parts, in cents.
    int64_t redUseCents = 0;
    int64_t accountUseCents = 0;
    int64_t valueUseCents = 0;
    // 0 Alipay, 1 WeChat Pay.
    int64_t selectIndex = 0;
    // The buy went through and only the apply is left.
    bool bought() const { return bought_; }

    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::Label> priceLabel;
    ui::ViewPtr contentView;
    std::shared_ptr<ui::Label> countLabel;
    std::shared_ptr<ui::Button> countButton;
    std::shared_ptr<ui::Label> accountLabel;
    std::shared_ptr<ui::Label> actionLabel;
    ui::ViewPtr otherView;
    std::shared_ptr<ui::Label> valueLabel;
    std::shared_ptr<QHBuySkinActionView> actionView;
    std::shared_ptr<ui::Button> actionBtn;

    // The price, red-packet and buy requests' shared keys: "action" "buyskin" and the skin's id.
    Json purchaseParameters() const;
    void loadPrice();
    void loadRedPackets();
    void updatePayType();
    void updateMessage();
    void selectRedClick();
    // "确认支付".
    void actionBtnClick();
    void payByWeChat();
    // Hands the WeChat order's "ios_sign" to WeChat Pay; false (and the alert) when it is
    // missing, incomplete or for another app.
    bool sendPay(const Json& sign);
    void changeMySkinByThemeId(int64_t themeId);

    // QHBuySkinActionViewDelegate
    void didSelectBuyType(int64_t type) override;
    // QHRedGoodsSelectControllerDelegate
    void selectRedArray(const Json& reds, double selectMoney) override;

    // ui::ViewController
    void viewDidLoad() override;

private:
    int64_t totalCents() const;
    int64_t balanceCents() const;
    void placeActionButton();
    void buy();
    void payByAlipay();

    bool priceLoaded_ = false;
    bool bought_ = false;
    // A buy, apply, order or price request is under way.
    bool busy_ = false;
};

#pragma once
// "认证升级": pays for (or renews) the paid account right. The price and the balance come from
// the server; chosen red packets go first, then the balance, and any rest is paid outside through
// WeChat Pay or the Alipay page. With nothing left to pay outside the page settles at once; with
// a receive dictionary (name and ID number from the fill-in page) settling also certifies the
// agent's real name. Amounts are counted in whole cents.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Money.h"
#include "foundation/QHBaseViewController.h"
#include "foundation/QHHelper.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/TableView.h"
#include "shell/QHAlipayDelegate.h"
#include "shell/QHRedGoodsSelectControllerDelegate.h"

namespace ui {
class Button;
}

class QHTallyoActivateViewController : public QHBaseViewController,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate,
                                       public QHRedGoodsSelectControllerDelegate,
                                       public QHAlipayDelegate,
                                       public QHScreenValues {
public:
    static constexpr int64_t kAlipayTag = 100;
    static constexpr int64_t kWeChatTag = 101;

    const char* className() const override { return "QHTallyoActivateViewController"; }

    // The method tags of the rows under "还需支付" for a "paymethod" text: both (Alipay first)
    // for two names, the named one for one name (0 for an unknown name: a blank row), none for
    // no name or more than two.
    static std::vector<int64_t> methodTags(const std::string& paymethod);

    // {"name", "idcard"} from the fill-in page, or null.
    Json receiveDict;

    // The price answer's data ("totalmoney", "accountmoney", "paymethod"), once one came.
    Json dictionary = Json::object();
    bool priceLoaded() const { return priceLoaded_; }
    Json authDict = Json::object();
    Json dictreq = Json::object();
    Json dictAskreq = Json::object();
    Json redGoodsArray = Json::array();
    // The chosen red packets (the chooser's answer method has the other name).
    Json chosenRedArray = Json::array();
    std::string redIDstring;
    // The split of the price, in cents.
    int64_t redUseCents = 0;
    int64_t accountUseCents = 0;
    int64_t valueUseCents = 0;
    // The chosen method's tag; 0 while none is chosen.
    int64_t selectedTag = 0;

    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<ui::Button> payBtn;

    void updateMessage();
    void payBtnClick();
    // A method row's radio button or row.
    void selectMethod(int64_t tag);
    void openRedGoodsSelect();
    void finalAuth();
    // Hands the WeChat order's "ios_sign" to WeChat Pay; false (and the alert) when unusable.
    bool sendPay(const Json& sign);
    // "NSNotification_Mine_Activate": the WeChat payment went through.
    void activateSuccess();
    void popViewController();

    // QHRedGoodsSelectControllerDelegate
    void selectRedArray(const Json& reds, double selectMoney) override;
    // QHAlipayDelegate
    void paySuccess() override;
    // QHScreenValues: "receiveDict".
    void setScreenValue(const std::string& key, const Json& value) override;

    // ui::TableViewDataSource / ui::TableViewDelegate
    int64_t numberOfSections(ui::TableView& tableView) override;
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeader(ui::TableView& tableView, int64_t section) override;
    double heightForFooter(ui::TableView& tableView, int64_t section) override;
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    void navigationBarLeftButtonPressed(ui::Control* sender) override;
    void viewDidLoad() override;

private:
    void loadPrice();
    void loadRedPackets();
    void payByWeChat();
    void payByAlipay();
    std::vector<int64_t> methods() const;
    std::shared_ptr<QHTallyoActivateViewController> self();

    bool priceLoaded_ = false;
    bool loadingPrice_ = false;
    core::Observer activateObserver_;
};

/*
 * Runs the certification payment from the price request to the settlement. The price answer, the
 * packet answer and the chooser's answer all go through updateMessage, which works out the split
 * again, before the table is reloaded, because the number of sections depends on that split.
 * payBtnClick then settles at once, places a WeChat order or pushes the Alipay page. WeChat's
 * success comes back as a notification to activateSuccess, Alipay's as a delegate call to
 * paySuccess. The lambdas hold the page weakly and do nothing to it once it is gone.
 */
#include "rewards/QHTallyoActivateViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "api/SilentLogin.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/QHLabelValueCell.h"
#include "foundation/WeChatPayOrder.h"
#include "platform/services/WeChatBridge.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "rewards/CertificationSettlement.h"
#include "rewards/QHHelpActivateCell.h"
#include "shell/QHRedGoodsSelectControllerDelegate.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"
#include "web/WebPageSupport.h"

namespace {

// The strip at the top that the table leaves free: the table starts at this height and is shorter
// by the same amount.
constexpr double kBarHeight = 64;
constexpr const char* kMoneyChanged = "NSNotification_Mine_MoneyChanged";
// What the shell's WeChat Pay result is told this payment buys.
constexpr const char* kPurpose = "certification";


// Cuts the text at its commas and keeps empty pieces: "alipay,wxpay" gives two names, and
// "alipay," gives "alipay" and an empty name, which methodTags also counts as two.
std::vector<std::string> splitNames(const std::string& text) {
    std::vector<std::string> names;
    // Without this return the loop would add one empty name for an empty text, and methodTags
    // would answer with a blank row instead of no rows.
    if (text.empty()) return names;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        names.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return names;
}

}  // namespace

std::vector<int64_t> QHTallyoActivateViewController::methodTags(const std::string& paymethod) {
    const auto names = splitNames(paymethod);
    // With two names only their number decides and neither is compared, so "wxpay,alipay" also
    // puts Alipay first.
    if (names.size() == 2) return {kAlipayTag, kWeChatTag};
    if (names.size() == 1) {
        if (names[0] == "alipay") return {kAlipayTag};
        if (names[0] == "wxpay") return {kWeChatTag};
        return {0};
    }
    return {};
}

std::shared_ptr<QHTallyoActivateViewController> QHTallyoActivateViewController::self() {
    // The page must already be owned by a shared_ptr, so this cannot be used from a constructor.
    return std::static_pointer_cast<QHTallyoActivateViewController>(shared_from_this());
}

std::vector<int64_t> QHTallyoActivateViewController::methods() const {
    // Worked out from the latest price answer on each call, so the row count, the cells and the
    // taps use the same list. Before an answer came, the text is empty and so is the list.
    return methodTags(strValue(dictionary, "paymethod", ""));
}

void QHTallyoActivateViewController::setScreenValue(const std::string& key, const Json& value) {
    // Other keys are ignored. A value that is not an object becomes null, which activateSuccess
    // takes to mean that there is no name to certify.
    if (key == "receiveDict") receiveDict = value.is_object() ? value : Json();
}

void QHTallyoActivateViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("认证升级");
    view()->setBackgroundColor(UIColor::grayf6());
    auto user = currentUser();
    // The three sets serve different requests: authDict goes into the settlement, dictreq into the
    // price and red-packet queries, and dictAskreq into the WeChat and Alipay orders, which add
    // their own keys to it.
    authDict = user->mustParameters();
    dictreq = user->mustParameters();
    dictAskreq = user->mustAskParameters();
    // Later code writes by key, as in dictAskreq["money"], which needs an object, so any other
    // kind of value is replaced by an empty one here.
    for (Json* set : {&authDict, &dictreq, &dictAskreq})
        if (!set->is_object()) *set = Json::object();

    const auto screen = ui::Screen::size();
    table = std::make_shared<ui::TableView>(ui::Rect{0, kBarHeight, screen.width, screen.height - kBarHeight},
                                            ui::TableViewStyle::Grouped);
    table->setBackgroundColor(ui::Color::clear());
    table->setDataSource(std::dynamic_pointer_cast<ui::TableViewDataSource>(shared_from_this()));
    table->setDelegate(std::dynamic_pointer_cast<ui::TableViewDelegate>(shared_from_this()));
    auto footer = std::make_shared<ui::View>(ui::Rect{0, 0, screen.width, 65});
    payBtn = std::make_shared<ui::Button>(ui::Rect{15, 15, screen.width - 30, 45});
    payBtn->setBackgroundColor(UIColor::colorWithHexString("37bc9b"));
    payBtn->setCornerRadius(4);
    payBtn->setTitle("付费认证", ui::ControlStateNormal);
    payBtn->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
    payBtn->titleLabel()->setFont(UIFont::regular(20));
    // The page owns the button and the button owns its handler. A strong pointer in the handler
    // would close that circle and keep the page alive for good.
    std::weak_ptr<QHTallyoActivateViewController> weak = self();
    payBtn->addTarget([weak](ui::Control&) {
        if (auto page = weak.lock()) page->payBtnClick();
    }, ui::TouchUpInside);
    footer->addSubview(payBtn);
    table->setTableFooterView(footer);
    view()->addSubview(table);

    // Shown before the request starts, because both callbacks of loadPrice take it down again.
    HdMsgBox::sharedInstance()->showHUDLoadingWithText(std::string("正在加载数据"), view());
    loadPrice();
    loadRedPackets();
    activateObserver_ = core::NotificationCenter::defaultCenter().addObserver(
        "NSNotification_Mine_Activate", [weak](const core::Notification&) {
            if (auto page = weak.lock()) page->activateSuccess();
        });
}

// Runs at load, and again from payBtnClick while no price is known. loadingPrice_ stays true until
// one of the two callbacks comes, which keeps a second request from starting meanwhile.
void QHTallyoActivateViewController::loadPrice() {
    loadingPrice_ = true;
    std::weak_ptr<QHTallyoActivateViewController> weak = self();
    track(HTTPManager::paymoneymsg(
        dictreq,
        [weak](bool, const api::Message&, const Json& data) {
            auto page = weak.lock();
            if (!page) return;
            page->loadingPrice_ = false;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(page->view());
            // An answer without an object leaves dictionary and priceLoaded_ as they were, so
            // after a first bad answer the pay button asks for the price again instead of paying.
            if (data.is_object()) {
                page->dictionary = data;
                page->priceLoaded_ = true;
                // The new balance is stored before the notification is posted, so an observer that
                // reads "money" in its handler finds the new value.
                GlobalModel::setValue(strValue(data, "accountmoney", ""), "money");
                core::NotificationCenter::defaultCenter().post(kMoneyChanged);
            }
            // The split comes before the reload: the table asks numberOfSections, which shows the
            // third section only while valueUseCents is above 0.
            page->updateMessage();
            page->table->reloadData();
        },
        [weak](bool, const api::Message&) {
            auto page = weak.lock();
            if (!page) return;
            page->loadingPrice_ = false;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(page->view());
            HdMsgBox::sharedInstance()->showHUDTextOnly(std::string("激活所需信息获取失败,请稍后重试"), 2, page->view());
        }));
}

void QHTallyoActivateViewController::loadRedPackets() {
    // Works on a copy, so that "type" does not get into dictreq, which loadPrice sends again when
    // the price has to be asked for a second time.
    Json parameters = dictreq;
    parameters["type"] = "active";
    std::weak_ptr<QHTallyoActivateViewController> weak = self();
    track(HTTPManager::getMyRed(
        parameters,
        [weak](bool, const Json& data) {
            auto page = weak.lock();
            if (!page) return;
            // Anything but an array counts as no packets, and the red-packet row then says that
            // none can be used.
            page->redGoodsArray = data.is_array() ? data : Json::array();
            page->updateMessage();
            page->table->reloadData();
        },
        [weak](bool shown, const api::Message& message) {
            auto page = weak.lock();
            if (!page) return;
            if (shown) page->showHttpRequestFailMessage(message);
            else HdMsgBox::sharedInstance()->hideAllHUDsInView(page->view());
        }));
}

// Works out accountUseCents and valueUseCents from the price, redUseCents and the balance, so it
// has to run after any of these changes. A missing amount counts as 0. With a price of 10000
// cents, 2000 in red packets and a balance of 3000, accountUseCents is 3000 and valueUseCents
// 5000.
void QHTallyoActivateViewController::updateMessage() {
    const int64_t total = centsOf(dictionary.contains("totalmoney") ? dictionary["totalmoney"] : Json(0));
    const int64_t balance = centsOf(dictionary.contains("accountmoney") ? dictionary["accountmoney"] : Json(0));
    const PaymentSplit parts = splitPayment(total, redUseCents, balance);
    accountUseCents = parts.account;
    valueUseCents = parts.value;
}

// ---- The table

int64_t QHTallyoActivateViewController::numberOfSections(ui::TableView&) { return valueUseCents > 0 ? 3 : 2; }

int64_t QHTallyoActivateViewController::numberOfRows(ui::TableView&, int64_t section) {
    if (section == 0) return 1;
    if (section == 1) return 2;
    const auto tags = methods();
    // The extra row is the amount still due, above the methods. Without any method the whole
    // section stays empty, that row included.
    return tags.empty() ? 0 : int64_t(tags.size()) + 1;
}

double QHTallyoActivateViewController::heightForRow(ui::TableView&, const ui::IndexPath& indexPath) {
    // Room for the two lines of the balance cell, which lie at 10 to 34 and 34 to 50.
    if (indexPath.section == 1 && indexPath.row == 1) return 60;
    if (indexPath.section == 2) return indexPath.row == 0 ? 45 : QHHelpActivateCell::cellForHeight();
    return QHLabelValueCell::cellForHeight();
}

double QHTallyoActivateViewController::heightForHeader(ui::TableView&, int64_t section) { return section == 0 ? 10 : 5; }

double QHTallyoActivateViewController::heightForFooter(ui::TableView&, int64_t section) { return section == 2 ? 0 : 5; }

// Builds a new cell on each call instead of reusing one, so nothing from an earlier state has to
// be reset, and a reload is enough to show changed amounts or another chosen method.
ui::TableViewCellPtr QHTallyoActivateViewController::cellForRow(ui::TableView&, const ui::IndexPath& indexPath) {
    const double width = ui::Screen::size().width;
    if (indexPath.section == 0 || (indexPath.section == 1 && indexPath.row == 0)) {
        auto cell = std::make_shared<QHLabelValueCell>();
        cell->line->setHidden(true);
        cell->valueLabel->setFont(UIFont::regular(15));
        if (indexPath.section == 0) {
            cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
            cell->txtLabel->setText("需支付");
            const int64_t total = centsOf(dictionary.contains("totalmoney") ? dictionary["totalmoney"] : Json(0));
            cell->valueLabel->setText(total > 0 ? yuanText(total) + "元" : std::string("0元"));
            cell->valueLabel->setTextColor(UIColor::colorWithHexString("da4453"));
        } else {
            cell->txtLabel->setText("红包");
            cell->arrowImg->setHidden(false);
            if (redGoodsArray.empty()) {
                cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
                cell->valueLabel->setText("暂无可用红包");
            } else if (!chosenRedArray.empty()) {
                cell->valueLabel->setText(yuanText(redUseCents) + "元");
                cell->valueLabel->setTextColor(UIColor::colorWithHexString("da4453"));
            } else {
                cell->valueLabel->setText("请选择红包");
            }
            // Stretches the value so that it ends 35 points before the right edge, beside the
            // arrow: on a screen 375 wide, a label starting at 120 becomes 220 wide.
            auto frame = cell->valueLabel->frame();
            frame.width = width - frame.x - 35;
            cell->valueLabel->setFrame(frame);
        }
        return cell;
    }
    if (indexPath.section == 1) {
        auto cell = std::make_shared<ui::TableViewCell>();
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        auto name = std::make_shared<ui::Label>(ui::Rect{20, 0, 100, 60});
        name->setFont(UIFont::regular(15));
        name->setTextColor(UIColor::black35());
        name->setText("账户余额");
        cell->contentView()->addSubview(name);
        auto balance = std::make_shared<ui::Label>(ui::Rect{120, 10, width - 140, 24});
        balance->setFont(UIFont::regular(15));
        balance->setTextColor(UIColor::colorWithHexString("da4453"));
        balance->setTextAlignment(ui::TextAlignment::Right);
        balance->setText(yuanText(centsOf(dictionary.contains("accountmoney") ? dictionary["accountmoney"] : Json(0))) + "元");
        balance->setTag(1);
        cell->contentView()->addSubview(balance);
        auto use = std::make_shared<ui::Label>(ui::Rect{120, 34, width - 140, 16});
        use->setFont(UIFont::regular(10));
        use->setTextColor(UIColor::colorWithRedi(116, 116, 116));
        use->setTextAlignment(ui::TextAlignment::Right);
        use->setText("本次使用" + yuanText(accountUseCents) + "元");
        use->setTag(2);
        cell->contentView()->addSubview(use);
        return cell;
    }
    if (indexPath.row == 0) {
        auto cell = std::make_shared<ui::TableViewCell>();
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        auto label = std::make_shared<ui::Label>(ui::Rect{20, 0, width - 40, 45});
        const std::string lead = "还需支付:  ";
        const std::string amount = yuanText(valueUseCents) + "元";
        ui::TextAttributes plain;
        plain.font = UIFont::regular(15);
        plain.foregroundColor = UIColor::black95();
        ui::AttributedString text(lead + amount, plain);
        ui::TextAttributes red;
        red.foregroundColor = UIColor::colorWithHexString("da4453");
        // The range is counted in UTF-16 units, not in the bytes of the std::string: the four
        // Chinese characters of the lead take 12 bytes in UTF-8 but only 4 units. Byte lengths
        // would colour the wrong part.
        text.addAttributes(red, {ui::utf16Length(lead), ui::utf16Length(amount)});
        label->setAttributedText(text);
        cell->contentView()->addSubview(label);
        return cell;
    }
    auto cell = std::make_shared<QHHelpActivateCell>();
    const auto tags = methods();
    // Row 0 is the amount, so row 1 is the first method. An index past the end of the list falls
    // back to tag 0, the blank row.
    const size_t at = size_t(indexPath.row - 1);
    const int64_t tag = at < tags.size() ? tags[at] : 0;
    // The cell picks its content by a fixed path, Alipay at row 1 and WeChat at row 2, whatever
    // row it has here. When WeChat is the only method it sits in row 1 but still passes row 2.
    if (tag == kAlipayTag) cell->updateData(ui::IndexPath::forRow(1, 2));
    else if (tag == kWeChatTag) cell->updateData(ui::IndexPath::forRow(2, 2));
    else {
        // A method this page does not know: a blank row.
        cell->iconView->setHidden(true);
        cell->nameLabel->setText("");
        cell->hintLabel->setText("");
    }
    cell->selectBtn->setTag(tag);
    // The test against 0 matters because selectedTag is 0 while nothing is chosen, and a blank
    // row, whose tag is 0 too, would otherwise appear selected.
    cell->selectBtn->setSelected(tag != 0 && tag == selectedTag);
    std::weak_ptr<QHTallyoActivateViewController> weak = self();
    cell->selectBtn->addTarget([weak, tag](ui::Control&) {
        if (auto page = weak.lock()) page->selectMethod(tag);
    }, ui::TouchUpInside);
    return cell;
}

void QHTallyoActivateViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    if (indexPath.section == 1 && indexPath.row == 0) {
        openRedGoodsSelect();
    } else if (indexPath.section == 2 && indexPath.row > 0) {
        const auto tags = methods();
        const size_t at = size_t(indexPath.row - 1);
        // The amount row is excluded above, and the bound check drops a tap on a row that the
        // current method list no longer has.
        if (at < tags.size()) selectMethod(tags[at]);
    }
}

// Reached from both the radio button and the row. A blank row passes 0, which clears the choice,
// so paying then asks for a method. The reload redraws all the buttons, so the one chosen before
// loses its mark.
void QHTallyoActivateViewController::selectMethod(int64_t tag) {
    selectedTag = tag;
    table->reloadData();
}

void QHTallyoActivateViewController::openRedGoodsSelect() {
    auto navigation = navigationController();
    auto chooser = ui::ScreenRegistry::shared().make("QHRedGoodsSelectController");
    // Without a registered chooser or a navigation controller the tap does nothing.
    if (!chooser || !navigation) return;
    ::setScreenValue(chooser, "redArray", redGoodsArray);
    // The chooser takes the price in yuan as a double, while this page counts in cents: 12345
    // becomes 123.45. The earlier choice goes along with it.
    const int64_t total = centsOf(dictionary.contains("totalmoney") ? dictionary["totalmoney"] : Json(0));
    ::setScreenValue(chooser, "totleMoney", double(total) / 100);
    ::setScreenValue(chooser, "selectReds", chosenRedArray);
    if (auto taker = std::dynamic_pointer_cast<QHRedGoodsSelectDelegateTaker>(chooser))
        taker->setRedGoodsSelectDelegate(std::dynamic_pointer_cast<QHRedGoodsSelectControllerDelegate>(shared_from_this()));
    chooser->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(chooser, true);
}

// The chooser's answer. The amount is taken from selectMoney and not added up from the packets:
// 20.5 becomes 2050 cents. A larger red-packet share can bring valueUseCents to 0, and the method
// section then disappears with the reload.
void QHTallyoActivateViewController::selectRedArray(const Json& reds, double selectMoney) {
    chosenRedArray = reds.is_array() ? reds : Json::array();
    redUseCents = centsOf(selectMoney);
    updateMessage();
    table->reloadData();
}

// ---- Paying

void QHTallyoActivateViewController::payBtnClick() {
    if (!priceLoaded_) {
        // Without the price nothing is known to be due: ask for it again rather than settle at 0.
        if (!loadingPrice_) {
            // Only reached while no price request is running, so repeated taps do not send
            // several.
            HdMsgBox::sharedInstance()->showHUDLoadingWithText(std::string("正在加载数据"), view());
            loadPrice();
        }
        return;
    }
    // Built anew on each tap, or the ids of an earlier attempt would stay in front. Packets 12 and
    // 15 give "12,15", and no packets give an empty text.
    redIDstring.clear();
    for (const auto& packet : chosenRedArray) {
        if (!redIDstring.empty()) redIDstring += ",";
        redIDstring += strValue(packet, "r_id", "");
    }
    // Red packets and balance cover the price, so no payment method is needed. The button is off
    // while the settlement runs, which stops a second tap from settling twice; the callback in
    // finalAuth turns it on again.
    if (valueUseCents <= 0) {
        payBtn->setEnabled(false);
        finalAuth();
    } else if (selectedTag == kWeChatTag) {
        payByWeChat();
    } else if (selectedTag == kAlipayTag) {
        payByAlipay();
    } else {
        HdMsgBox::sharedInstance()->showAlertTitle(std::string("提示"), std::string("请选择支付方式"),
                                                   std::weak_ptr<ui::AlertViewDelegate>(), std::string("确定"),
                                                   std::nullopt);
    }
}

void QHTallyoActivateViewController::payByWeChat() {
    // An order placed where WeChat cannot pay it would stay unpaid on the server: a machine
    // without a usable client is told so before any order is placed.
    if (!GlobalModel::sharedInstance()->checkWeixinEnable()) return;
    // Off until either callback comes, so that one tap places one order.
    payBtn->setEnabled(false);
    // Only the rest after red packets and balance is ordered, not the full price.
    dictAskreq["money"] = yuanText(valueUseCents);
    dictAskreq["r_id"] = redIDstring;
    HdMsgBox::sharedInstance()->showHUDLoadingWithText(std::string("正在提交订单"), view());
    std::weak_ptr<QHTallyoActivateViewController> weak = self();
    (void)HTTPManager::rindex_Wxpaymentorder(
        dictAskreq,
        [weak](bool, const api::Message&, const Json& data) {
            auto page = weak.lock();
            if (!page) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(page->view());
            page->payBtn->setEnabled(true);
            page->sendPay(dictionaryValue(data, "ios_sign"));
        },
        [weak](bool shown, const api::Message& message) {
            auto page = weak.lock();
            if (!page) return;
            // A refused order is kept quiet; a transport failure says what happened.
            page->payBtn->setEnabled(true);
            HdMsgBox::sharedInstance()->hideAllHUDsInView(page->view());
            if (shown) HdMsgBox::sharedInstance()->showHUDTextOnly(message, 2, page->view());
        });
}

// Builds the payment request from the signed order and passes it on with its purpose. The return
// value is not the outcome of the payment: that arrives later through the notification that calls
// activateSuccess.
bool QHTallyoActivateViewController::sendPay(const Json& sign) {
    const auto request = weChatPayRequest(sign, kPurpose);
    if (!request) {
        HdMsgBox::sharedInstance()->showAlertTitle(std::string("提示"), std::string("服务器返回数据错误"),
                                                   std::weak_ptr<ui::AlertViewDelegate>(), std::string("确定"),
                                                   std::nullopt);
        return false;
    }
    return sendWeChatPay(*request);
}

// Unlike payByWeChat, this places no order itself. It hands the pushed page the order parameters,
// the packet ids, the name dictionary and the balance share, and takes the result through
// paySuccess.
void QHTallyoActivateViewController::payByAlipay() {
    dictAskreq["r_id"] = redIDstring;
    dictAskreq["money"] = yuanText(valueUseCents);
    auto navigation = navigationController();
    auto page = ui::ScreenRegistry::shared().make("QHAlipayViewController");
    if (!page || !navigation) return;
    ::setScreenValue(page, "type", 0);
    ::setScreenValue(page, "dict", dictAskreq);
    ::setScreenValue(page, "redIDstring", redIDstring);
    ::setScreenValue(page, "receiveDict", receiveDict);
    ::setScreenValue(page, "accountUseMoney", yuanText(accountUseCents));
    // The delegate is set before the push, so the page has someone to report to from the start.
    if (auto taker = std::dynamic_pointer_cast<QHAlipayDelegateTaker>(page))
        taker->setAlipayDelegate(std::dynamic_pointer_cast<QHAlipayDelegate>(shared_from_this()));
    page->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(page, true);
}

// Settles with the packet ids and balance share of the last split. It is reached directly when
// nothing is left to pay outside, and from paySuccess after an Alipay payment.
void QHTallyoActivateViewController::finalAuth() {
    CertificationOrder order;
    order.parameters = authDict;
    order.redIDstring = redIDstring;
    order.receiveDict = receiveDict;
    order.accountUseCents = accountUseCents;
    std::weak_ptr<QHTallyoActivateViewController> weak = self();
    settleCertification(order, self(), [weak] {
        if (auto page = weak.lock()) page->payBtn->setEnabled(true);
    });
}

void QHTallyoActivateViewController::paySuccess() { finalAuth(); }

// Goes one of two ways after a WeChat payment: with a name dictionary it settles the certification
// and ends there; without one it logs in again silently to refresh the user's data and then leaves
// the page.
void QHTallyoActivateViewController::activateSuccess() {
    if (receiveDict.is_object()) {
        // The WeChat order carries no name or ID number: certify them now, as the Alipay
        // page does after its payment.
        CertificationOrder order;
        order.parameters = authDict;
        order.redIDstring = redIDstring;
        order.receiveDict = receiveDict;
        settleCertification(order, self());
        return;
    }
    HdMsgBox::sharedInstance()->showHUDLoadingWithText(std::string("正在刷新数据"), view());
    std::weak_ptr<QHTallyoActivateViewController> weak = self();
    // The result only says whether a login was sent. If it was, one of the callbacks ends the
    // wait; if not, the loading text has to be removed below.
    const bool sent = silentLogin(
        [weak] {
            auto page = weak.lock();
            if (!page) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(page->view());
            if (auto navigation = page->navigationController()) navigation->popViewController(true);
        },
        [weak] {
            if (auto page = weak.lock()) page->showHttpRequestFailMessage(std::string("数据刷新失败"));
        });
    // Without a saved login there is nothing to refresh with: the page stays as it is.
    if (!sent) HdMsgBox::sharedInstance()->hideAllHUDsInView(view());
}

void QHTallyoActivateViewController::navigationBarLeftButtonPressed(ui::Control*) { popViewController(); }

void QHTallyoActivateViewController::popViewController() {
    auto navigation = navigationController();
    if (!navigation) return;
    const auto stack = navigation->viewControllers();
    // Back from here never returns to the certification form that led here.
    if (stack.size() >= 3 && stack.back().get() == this &&
        std::string(stack[stack.size() - 2]->className()) == "QHCertificationViewController") {
        // With a home screen, the form and this page on the stack, the size is 3 and index 0, the
        // home screen, comes up. The size check guarantees that there is a screen below the form;
        // with fewer screens the plain pop below is used.
        navigation->popToViewController(stack[stack.size() - 3], true);
        return;
    }
    navigation->popViewController(true);
}

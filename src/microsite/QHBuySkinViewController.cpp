/*
 * Sells a skin to the agent and then makes it the current one. The price answer fills dictionary,
 * and with the chosen red packets updateMessage derives what the balance covers and what remains
 * due. With nothing due the server books the purchase directly; otherwise the remainder goes to
 * Alipay or WeChat as chosen in the method rows. busy_ keeps the pay button from starting a second
 * request, priceLoaded_ keeps it from buying before the price is known, and bought_ keeps a retry
 * from paying twice. Sums are held in cents and turned into yuan text for display and orders.
 */
#include "microsite/QHBuySkinViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/QHHelper.h"
#include "foundation/WeChatPayOrder.h"
#include "microsite/MicrositeRequest.h"
#include "microsite/MicrositeSupport.h"
#include "platform/core/NotificationCenter.h"
#include "platform/render/Image.h"
#include "platform/services/WeChatBridge.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/ScrollView.h"
#include "shell/QHAlipayDelegate.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

constexpr double kBarHeight = 64;
constexpr const char* kMoneyChanged = "NSNotification_Mine_MoneyChanged";
// These two numbers run through methods_, the delegate call and selectIndex, so a stored choice
// can be compared with them directly.
constexpr int64_t kAlipay = 0;
constexpr int64_t kWeChatPay = 1;

ui::Color lineGrey() { return UIColor::colorWithRedi(229, 229, 229); }

// The result has at least one entry: an empty text gives one empty entry, and "alipay," gives
// "alipay" and an empty one. Spaces are kept, so " wxpay" does not equal "wxpay".
std::vector<std::string> splitMethods(const std::string& text) {
    std::vector<std::string> entries;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        entries.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return entries;
}

std::shared_ptr<ui::Label> makeLabel(const ui::Rect& frame, double size, ui::TextAlignment alignment,
                                     const ui::Color& colour) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(ui::Font::named(UIFont::kAppFontName, size));
    label->setTextAlignment(alignment);
    label->setTextColor(colour);
    return label;
}

std::shared_ptr<ui::View> whiteBox(const ui::Rect& frame) {
    auto box = std::make_shared<ui::View>(frame);
    box->setBackgroundColor(ui::Color::white());
    return box;
}

}  // namespace

// ---- The method rows

std::vector<int64_t> QHBuySkinActionView::methodsFor(const std::string& payType) {
    const auto entries = splitMethods(payType);
    // Two entries stand for both methods without their names being read, so "wxpay,alipay" lists
    // Alipay first as well.
    if (entries.size() == 2) return {kAlipay, kWeChatPay};
    if (entries.size() == 1) {
        // A single entry has to match exactly; an unknown name or an empty text gives no method.
        if (entries[0] == "alipay") return {kAlipay};
        if (entries[0] == "wxpay") return {kWeChatPay};
        return {};
    }
    // Longer lists: the two known methods among them, Alipay first.
    std::vector<int64_t> methods;
    // Going through the methods outside and the entries inside fixes the order whatever the list
    // says. The break keeps a repeated name from adding a second row: "wxpay,alipay,alipay" gives
    // one Alipay row and one WeChat row.
    for (int64_t method : {kAlipay, kWeChatPay})
        for (const auto& entry : entries)
            if (entry == (method == kAlipay ? "alipay" : "wxpay")) {
                methods.push_back(method);
                break;
            }
    return methods;
}

// Gives the height before the view exists, because updatePayType needs it for the frame it passes
// to make. In a longer list the recognised methods count, so "alipay,wxpay,other" takes two rows,
// not three.
double QHBuySkinActionView::viewForHeight(const std::string& payType) {
    const auto entries = splitMethods(payType);
    if (entries.size() == 2) return 2 * kRowHeight;
    if (entries.size() == 1) return kRowHeight;
    return double(methodsFor(payType).size()) * kRowHeight;
}

// The taps need a weak pointer to the view, which requires a shared owner first, so the rows are
// built here and not in the constructor. methods_ and buttons_ grow in step: the same index means
// the same row in both.
std::shared_ptr<QHBuySkinActionView> QHBuySkinActionView::make(const ui::Rect& frame, const std::string& payType) {
    auto view = std::make_shared<QHBuySkinActionView>(Key{}, frame);
    view->methods_ = methodsFor(payType);
    std::weak_ptr<QHBuySkinActionView> weak = view;
    const double width = frame.width;
    for (size_t i = 0; i < view->methods_.size(); ++i) {
        const bool alipay = view->methods_[i] == kAlipay;
        const double y = double(i) * kRowHeight;
        // The whole row chooses its method; the radio on it shows the choice.
        auto row = std::make_shared<ui::Button>(ui::Rect{0, y, width, kRowHeight});
        // The row button is added before the radio button, so the radio lies on top at the right
        // edge. Both lead to selectRow, one by the captured index and the other by its tag.
        row->addTarget([weak, i](ui::Control&) {
            if (auto self = weak.lock()) self->selectRow(i);
        }, ui::TouchUpInside);
        view->addSubview(row);
        auto line = std::make_shared<ui::View>(ui::Rect{0, y, width, 0.5});
        line->setBackgroundColor(lineGrey());
        view->addSubview(line);
        auto icon = std::make_shared<ui::ImageView>(render::Image::named(alipay ? "mine_alipay" : "mine_weChat"));
        icon->setFrame({20, y + 15, 30, 30});
        view->addSubview(icon);
        auto title = makeLabel({60, y + 10, width - 120, 22}, 15, ui::TextAlignment::Left, UIColor::black35());
        title->setText(alipay ? "支付宝支付" : "微信支付");
        view->addSubview(title);
        auto hint = makeLabel({60, y + 32, width - 120, 16}, 11, ui::TextAlignment::Left, UIColor::black95());
        hint->setText(alipay ? "推荐有支付宝账号的用户使用" : "推荐安装微信5.0及以上版本的用户使用");
        view->addSubview(hint);
        auto button = std::make_shared<ui::Button>(ui::Rect{width - 50, y, 50, kRowHeight});
        button->setImage(render::Image::named("mine_unselected"), ui::ControlStateNormal);
        button->setImage(render::Image::named("mine_selected"), ui::ControlStateSelected);
        button->setTag(100 + int64_t(i));
        // The first row starts out selected without a call to the delegate, so the owner has to
        // read selectedMethod after making the view.
        button->setSelected(i == 0);
        button->addTarget([weak](ui::Control& sender) {
            if (auto self = weak.lock()) self->selectBtnClick(static_cast<ui::Button&>(sender));
        }, ui::TouchUpInside);
        view->addSubview(button);
        view->buttons_.push_back(button);
    }
    return view;
}

// Returns -1 when nothing is selected, as in a view without rows; callers test for that before
// storing the value.
int64_t QHBuySkinActionView::selectedMethod() const {
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i]->isSelected()) return methods_[i];
    return -1;
}

void QHBuySkinActionView::selectBtnClick(ui::Button& button) {
    // Undoes the 100 added to the tag in make: tag 101 is row 1. A smaller tag gives a negative
    // index, which must be caught before the cast to size_t.
    const int64_t index = button.tag() - 100;
    if (index >= 0) selectRow(size_t(index));
}

void QHBuySkinActionView::selectRow(size_t index) {
    if (index >= buttons_.size()) return;
    // Setting all the buttons in one pass leaves one selected. The delegate is called afterwards,
    // and also when the selected row is tapped again.
    for (size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->setSelected(i == index);
    if (auto target = delegate.lock()) target->didSelectBuyType(methods_[index]);
}

// ---- The purchase

QHBuySkinViewController::Split QHBuySkinViewController::split(int64_t total, int64_t red, int64_t balance) {
    const PaymentSplit parts = splitPayment(total, red, balance);
    return {parts.account, parts.value};
}

// Counts as 0 until the price answer has arrived, so a 0 here does not mean the skin is free;
// priceLoaded_ tells the two apart.
int64_t QHBuySkinViewController::totalCents() const {
    return dictionary.contains("totalmoney") ? centsOf(dictionary["totalmoney"]) : 0;
}

int64_t QHBuySkinViewController::balanceCents() const {
    return dictionary.contains("accountmoney") ? centsOf(dictionary["accountmoney"]) : 0;
}

void QHBuySkinViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("购买皮肤");
    auto user = currentUser();
    // Two parameter sets are kept: dictreq starts the requests for price, packets, purchase and
    // theme, and dictAskreq starts the Alipay and WeChat orders.
    dictreq = user->mustParameters();
    if (!dictreq.is_object()) dictreq = Json::object();
    dictAskreq = user->mustAskParameters();
    if (!dictAskreq.is_object()) dictAskreq = Json::object();
    view()->setBackgroundColor(UIColor::grayf6());

    const auto screen = ui::Screen::size();
    const double w = screen.width;
    scrollView = std::make_shared<ui::ScrollView>(ui::Rect{0, kBarHeight, w, screen.height - kBarHeight});
    scrollView->setBackgroundColor(ui::Color::clear());
    view()->addSubview(scrollView);

    auto priceRow = whiteBox({0, 10, w, 40});
    auto due = makeLabel({15, 0, 100, 40}, 15, ui::TextAlignment::Left, UIColor::black35());
    due->setText("需支付");
    priceRow->addSubview(due);
    priceLabel = makeLabel({w - 215, 0, 200, 40}, 15, ui::TextAlignment::Right, UIColor::colorWithRedi(225, 79, 59));
    priceRow->addSubview(priceLabel);
    scrollView->addSubview(priceRow);

    contentView = whiteBox({0, 60, w, 110});
    auto red = makeLabel({15, 0, 100, 45}, 15, ui::TextAlignment::Left, UIColor::black35());
    red->setText("红包");
    contentView->addSubview(red);
    countLabel = makeLabel({w - 215, 0, 200, 45}, 14, ui::TextAlignment::Right, UIColor::black95());
    contentView->addSubview(countLabel);
    // The button covers the same area as countLabel and has no title of its own, so the label
    // seems to be tapped. It stays hidden while there are no packets to choose from.
    countButton = std::make_shared<ui::Button>(ui::Rect{w - 215, 0, 200, 45});
    countButton->setHidden(true);
    std::weak_ptr<QHBuySkinViewController> weakSelf =
        std::static_pointer_cast<QHBuySkinViewController>(shared_from_this());
    countButton->addTarget([weakSelf](ui::Control&) {
        if (auto self = weakSelf.lock()) self->selectRedClick();
    }, ui::TouchUpInside);
    contentView->addSubview(countButton);
    auto line = std::make_shared<ui::View>(ui::Rect{15, 45, w - 15, 0.5});
    line->setBackgroundColor(lineGrey());
    contentView->addSubview(line);
    auto balance = makeLabel({15, 46, 100, 40}, 15, ui::TextAlignment::Left, UIColor::black35());
    balance->setText("账户余额");
    contentView->addSubview(balance);
    accountLabel = makeLabel({w - 215, 46, 200, 40}, 14, ui::TextAlignment::Right, UIColor::black35());
    contentView->addSubview(accountLabel);
    actionLabel = makeLabel({w - 315, 82, 300, 20}, 12, ui::TextAlignment::Right, UIColor::black95());
    contentView->addSubview(actionLabel);
    scrollView->addSubview(contentView);

    otherView = whiteBox({0, 180, w, 40});
    // otherView and the pay button both start at 180. They do not collide, because
    // placeActionButton moves the button down whenever otherView is shown.
    otherView->setHidden(true);
    valueLabel = makeLabel({15, 0, w - 30, 40}, 15, ui::TextAlignment::Left, UIColor::black35());
    otherView->addSubview(valueLabel);
    scrollView->addSubview(otherView);

    actionBtn = std::make_shared<ui::Button>(ui::Rect{10, 180, w - 20, 50});
    actionBtn->setBackgroundColor(UIColor::brandBlue());
    actionBtn->setCornerRadius(4);
    actionBtn->setTitle("确认支付", ui::ControlStateNormal);
    actionBtn->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
    actionBtn->addTarget([weakSelf](ui::Control&) {
        if (auto self = weakSelf.lock()) self->actionBtnClick();
    }, ui::TouchUpInside);
    scrollView->addSubview(actionBtn);

    // Comes after the labels and views are built, since it writes to them, and shows zero amounts
    // for the moment. The two requests below may answer in either order, as both end in
    // updateMessage.
    updateMessage();
    loadPrice();
    loadRedPackets();
}

// The common base of the price, packet and purchase requests, so all three speak of the same skin.
// It reads theme_id from dict, which the opener has to set first.
Json QHBuySkinViewController::purchaseParameters() const {
    Json parameters = dictreq;
    parameters["action"] = "buyskin";
    parameters["theme_id"] = longValue(dict, "theme_id");
    return parameters;
}

void QHBuySkinViewController::loadPrice() {
    // Set at once, so a tap on the pay button before the answer is ignored. The flag is cleared on
    // success below and handed to failedRequest for the other case.
    busy_ = true;
    std::weak_ptr<QHBuySkinViewController> weakSelf =
        std::static_pointer_cast<QHBuySkinViewController>(shared_from_this());
    (void)HTTPManager::paymoneymsg(
        purchaseParameters(),
        [weakSelf](bool, const api::Message&, const Json& data) {
            auto self = weakSelf.lock();
            if (!self) return;
            self->busy_ = false;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            // An answer that is no object leaves priceLoaded_ false, and the next tap on the pay
            // button asks for the price again.
            if (!data.is_object()) return;
            self->dictionary = data;
            self->priceLoaded_ = true;
            // The new balance is stored before the notification goes out, so a listener that reads
            // it back gets the current amount.
            GlobalModel::setValue(strValue(data, "accountmoney", ""), "money");
            core::NotificationCenter::defaultCenter().post(kMoneyChanged);
            // The method rows are rebuilt first, because they set the height of otherView;
            // updateMessage then decides whether it shows and places the button by that height.
            self->updatePayType();
            self->updateMessage();
        },
        failedRequest(weakSelf, &QHBuySkinViewController::busy_));
}

void QHBuySkinViewController::loadRedPackets() {
    Json parameters = purchaseParameters();
    parameters["type"] = "skin";
    std::weak_ptr<QHBuySkinViewController> weakSelf =
        std::static_pointer_cast<QHBuySkinViewController>(shared_from_this());
    track(HTTPManager::getMyRed(
        parameters,
        [weakSelf](bool, const Json& data) {
            auto self = weakSelf.lock();
            if (!self) return;
            // Anything but an array counts as having no packets. The screen stays usable without
            // them, which is why this request leaves busy_ alone.
            self->redGoodsArray = data.is_array() ? data : Json::array();
            self->updateMessage();
        },
        [weakSelf](bool shown, const api::Message& message) {
            auto self = weakSelf.lock();
            if (!self) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            if (shown) HdMsgBox::sharedInstance()->showHUDTextOnly(message, 2, self->view());
        }));
}

void QHBuySkinViewController::updatePayType() {
    // A reload of the price comes through here again, so the old rows are taken off before new
    // ones are laid over the same place.
    if (actionView) {
        actionView->removeFromSuperview();
        actionView.reset();
    }
    const std::string methods = strValue(dictionary, "paymethod", "");
    if (notEmpty(methods)) {
        const double width = ui::Screen::size().width;
        actionView = QHBuySkinActionView::make({0, 40, width, QHBuySkinActionView::viewForHeight(methods)}, methods);
        actionView->delegate = std::dynamic_pointer_cast<QHBuySkinActionViewDelegate>(shared_from_this());
        otherView->addSubview(actionView);
        auto frame = otherView->frame();
        // The 40 is the line with the remaining amount above the rows, the same 40 at which the
        // action view starts.
        frame.height = actionView->frame().height + 40;
        otherView->setFrame(frame);
        // The preselected row has not been reported through the delegate, so it is copied here.
        // Without a row the former selectIndex stays, and actionBtnClick checks for methods before
        // using it.
        if (actionView->selectedMethod() >= 0) selectIndex = actionView->selectedMethod();
    }
    placeActionButton();
}

// Reads whether otherView is hidden, so that has to be settled first. Hidden, the button goes to
// 60 + 110 + 10 = 180; with otherView 40 high and shown, to 180 + 40 + 10 = 230.
void QHBuySkinViewController::placeActionButton() {
    const auto& content = contentView->frame();
    const auto& other = otherView->frame();
    auto frame = actionBtn->frame();
    frame.y = otherView->isHidden() ? content.y + content.height + 10 : other.y + other.height + 10;
    actionBtn->setFrame(frame);
    // The scroll area ends 20 below the button: at 180 with a height of 50 that makes 250.
    scrollView->setContentSize({ui::Screen::size().width, frame.y + frame.height + 20});
}

// The one place where accountUseCents and valueUseCents are worked out. It has to run after a
// change of price, balance or chosen packets, or the pay button would act on old amounts.
void QHBuySkinViewController::updateMessage() {
    const int64_t total = totalCents();
    priceLabel->setText(yuanText(total) + "元");
    if (redGoodsArray.empty()) {
        countLabel->setText("暂无可用红包");
        countButton->setHidden(true);
    } else {
        // Packets can be there without a choice made, so the label asks for one until
        // chosenRedArray is filled and shows the sum from then on.
        countButton->setHidden(false);
        countLabel->setText(chosenRedArray.empty() ? std::string("请选择红包") : yuanText(redUseCents) + "元");
    }
    accountLabel->setText(strValue(dictionary, "accountmoney", "") + "元");
    const Split parts = split(total, redUseCents, balanceCents());
    accountUseCents = parts.account;
    valueUseCents = parts.value;
    actionLabel->setText("本次使用余额" + yuanText(accountUseCents) + "元");
    // Payment methods matter only when something is left to pay, so the whole block with the
    // method rows is shown or hidden along with the amount.
    if (valueUseCents > 0) {
        otherView->setHidden(false);
        const std::string lead = "还需支付:  ";
        const std::string amount = yuanText(valueUseCents) + "元";
        ui::AttributedString text(lead + amount);
        ui::TextAttributes red;
        red.foregroundColor = UIColor::colorWithRedi(225, 79, 59);
        // The range counts UTF-16 units, not bytes. The lead has seven of them, four characters, a
        // colon and two spaces, while its UTF-8 byte length is greater and would colour the wrong
        // part.
        text.addAttributes(red, {ui::utf16Length(lead), ui::utf16Length(amount)});
        valueLabel->setAttributedText(text);
    } else {
        otherView->setHidden(true);
    }
    placeActionButton();
}

void QHBuySkinViewController::selectRedClick() {
    auto navigation = navigationController();
    auto chooser = ui::ScreenRegistry::shared().make("QHRedGoodsSelectController");
    // Both are checked before anything is handed over, so without the chooser or a navigation
    // stack the tap has no effect.
    if (!chooser || !navigation) return;
    setScreenValue(chooser, "redArray", redGoodsArray);
    // The chooser gets the total in yuan: 1250 cents go over as 12.5. Dividing by a plain integer
    // is fine here, because the cast to double comes first.
    setScreenValue(chooser, "totleMoney", double(totalCents()) / 100);
    setScreenValue(chooser, "selectReds", chosenRedArray);
    // The chooser is known only by its registered name, so the cast finds out whether it accepts a
    // delegate; the choice returns through selectRedArray.
    if (auto taker = std::dynamic_pointer_cast<QHRedGoodsSelectDelegateTaker>(chooser))
        taker->setRedGoodsSelectDelegate(std::dynamic_pointer_cast<QHRedGoodsSelectControllerDelegate>(shared_from_this()));
    chooser->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(chooser, true);
}

void QHBuySkinViewController::selectRedArray(const Json& reds, double selectMoney) {
    // The choice replaces the former one, and an empty array takes it back. The sum arrives as a
    // floating-point number and is turned into cents before it enters the split.
    chosenRedArray = reds.is_array() ? reds : Json::array();
    redUseCents = centsOf(selectMoney);
    updateMessage();
}

void QHBuySkinViewController::didSelectBuyType(int64_t type) { selectIndex = type; }

// The order of the checks matters: a running request blocks everything, then the price must be
// known, then a finished purchase goes straight to setting the theme. Payment starts only after
// these.
void QHBuySkinViewController::actionBtnClick() {
    if (busy_) return;
    if (!priceLoaded_) {
        // Without a price nothing is known to be due: ask again rather than buy at nothing.
        HdMsgBox::sharedInstance()->showHUDLoading(view());
        loadPrice();
        return;
    }
    // Reached when the purchase went through but setting the theme failed. Another tap then
    // repeats just the theme request and does not spend money again.
    if (bought_) {
        changeMySkinByThemeId(longValue(dict, "theme_id"));
        return;
    }
    // Built anew on each tap, so an earlier attempt leaves no ids behind. Packets 7 and 9 give
    // "7,9", and no packets give an empty text.
    redIDstring.clear();
    for (const auto& packet : chosenRedArray) {
        if (!redIDstring.empty()) redIDstring += ",";
        redIDstring += strValue(packet, "r_id", "");
    }
    // With nothing left to pay the chosen method does not matter. Otherwise there has to be a
    // method row, because selectIndex alone does not tell whether one is on offer.
    if (valueUseCents <= 0) {
        buy();
    } else if (!actionView || actionView->methods().empty()) {
        HdMsgBox::sharedInstance()->showHUDTextOnly(std::string("暂无可用的支付方式"), 2, view());
    } else if (selectIndex == kAlipay) {
        payByAlipay();
    } else {
        payByWeChat();
    }
}

void QHBuySkinViewController::buy() {
    Json parameters = purchaseParameters();
    parameters["method"] = "cash";
    parameters["r_id"] = redIDstring;
    busy_ = true;
    HdMsgBox::sharedInstance()->showHUDLoadingWithText(std::string("正在购买"), view());
    // The amount is fixed when the request leaves. The packet choice is not blocked by busy_ and
    // could change accountUseCents before the answer comes.
    const int64_t accountUse = accountUseCents;
    std::weak_ptr<QHBuySkinViewController> weakSelf =
        std::static_pointer_cast<QHBuySkinViewController>(shared_from_this());
    (void)HTTPManager::activate_account(
        parameters,
        [weakSelf, accountUse](bool) {
            // The money is spent once the server accepted the buy, whatever becomes of the screen.
            const int64_t left = centsOf(Json(currentUser()->money)) - accountUse;
            // The difference is taken in cents and written back as yuan text: a balance of 50 yuan
            // less 1250 cents leaves 3750 cents.
            GlobalModel::setValue(yuanText(left), "money");
            core::NotificationCenter::defaultCenter().post(kMoneyChanged);
            auto self = weakSelf.lock();
            if (!self) return;
            self->busy_ = false;
            // Set before the theme request starts, so a failure there finds the purchase already
            // marked as done.
            self->bought_ = true;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            // busy_ was cleared a moment ago and is set again inside this call, so the button
            // stays blocked during the second request.
            self->changeMySkinByThemeId(longValue(self->dict, "theme_id"));
        },
        failedRequest(weakSelf, &QHBuySkinViewController::busy_));
}

// The second half of a purchase, also used alone for a retry. It starts from dictreq without
// "action", as this request sets a theme and buys nothing.
void QHBuySkinViewController::changeMySkinByThemeId(int64_t themeId) {
    Json parameters = dictreq;
    parameters["theme_id"] = themeId;
    busy_ = true;
    HdMsgBox::sharedInstance()->showHUDLoadingWithText(std::string("请稍后"), view());
    // Copied out beforehand, because the answer stores the skin's name even when the screen and
    // its dict are gone.
    const std::string name = strValue(dict, "name", "");
    std::weak_ptr<QHBuySkinViewController> weakSelf =
        std::static_pointer_cast<QHBuySkinViewController>(shared_from_this());
    (void)HTTPManager::setmytheme(
        parameters,
        [weakSelf, name](bool, const api::Message&, const Json&) {
            GlobalModel::setValue(name, "skin_name");
            auto self = weakSelf.lock();
            if (!self) return;
            self->busy_ = false;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            // The delegate is told while the screen still exists, and the pop follows.
            if (auto target = self->delegate.lock()) target->buySkinSuccess();
            if (auto navigation = self->navigationController()) navigation->popViewController(true);
        },
        failedRequest(weakSelf, &QHBuySkinViewController::busy_));
}

void QHBuySkinViewController::payByAlipay() {
    auto user = currentUser();
    Json order = dictAskreq;
    order["isusedred"] = intValue(dictionary, "redpackagecount") > 0 ? 1 : 0;
    // Whole-number division: 100 cents and more give 1, while 99 cents give 0.
    order["isusedaccount"] = balanceCents() / 100 > 0 ? 1 : 0;
    order["action"] = "buyskin";
    order["theme_id"] = longValue(dict, "theme_id");
    order["r_id"] = redIDstring;
    // The order asks for the remainder after packets and balance, not for the full price.
    order["money"] = yuanText(valueUseCents);
    order["pwd"] = user->password.value_or("");
    order["uid"] = user->userid.value_or("");
    auto navigation = navigationController();
    auto page = ui::ScreenRegistry::shared().make("QHAlipayViewController");
    // No request has been started here, so leaving early needs no cleanup of busy_ or of the
    // loading display.
    if (!page || !navigation) return;
    setScreenValue(page, "dict", order);
    setScreenValue(page, "type", 1);
    page->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(page, true);
}

void QHBuySkinViewController::payByWeChat() {
    Json order = dictAskreq;
    order["money"] = yuanText(valueUseCents);
    order["theme_id"] = longValue(dict, "theme_id");
    order["action"] = "buyskin";
    order["r_id"] = redIDstring;
    // A machine that cannot pay through WeChat is told so before any order is placed.
    if (!GlobalModel::sharedInstance()->checkWeixinEnable()) return;
    // Set after the WeChat check, so a machine that fails it does not leave the button blocked.
    busy_ = true;
    HdMsgBox::sharedInstance()->showHUDLoadingWithText(std::string("正在提交订单"), view());
    std::weak_ptr<QHBuySkinViewController> weakSelf =
        std::static_pointer_cast<QHBuySkinViewController>(shared_from_this());
    (void)HTTPManager::rindex_Wxpaymentorder(
        order,
        [weakSelf](bool, const api::Message&, const Json& data) {
            auto self = weakSelf.lock();
            if (!self) return;
            self->busy_ = false;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            // The loading display is taken down before this, so an alert about an unusable answer
            // does not appear beneath it. When the screen has been closed meanwhile, payment is
            // not started.
            self->sendPay(dictionaryValue(data, "ios_sign"));
        },
        [weakSelf](bool shown, const api::Message& message) {
            auto self = weakSelf.lock();
            if (!self) return;
            self->busy_ = false;
            // A refused order is kept quiet; a transport failure says what happened.
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            // busy_ is cleared in either case, so the user can try again whether or not a message
            // is shown.
            if (shown) HdMsgBox::sharedInstance()->showHUDTextOnly(message, 2, self->view());
        });
}

// The order answer has to yield a complete payment request first. If it does not, an alert says so
// and the result is false; otherwise the result is that of handing the request to WeChat, which
// does not yet mean the money was paid.
bool QHBuySkinViewController::sendPay(const Json& sign) {
    const auto request = weChatPayRequest(sign, "skin");
    if (!request) {
        HdMsgBox::sharedInstance()->showAlertTitle(std::string("提示"), std::string("服务器返回数据错误"),
                                                   std::weak_ptr<ui::AlertViewDelegate>(), std::string("确定"),
                                                   std::nullopt);
        return false;
    }
    return sendWeChatPay(*request);
}

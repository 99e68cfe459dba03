// The car-insurance form against a loopback server: what the quote request carries after the
// agent's taps, the reset after a quote, refused prices, the compulsory price of the latest
// request, the choosers' answers; the quote page's answer and the car quote list's delete; the
// quote summary view.
#include <gtest/gtest.h>

#include <set>

#include "PlansFixture.h"
#include "foundation/QHTextFiledCell.h"
#include "platform/core/NotificationCenter.h"
#include "platform/render/Snapshot.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "foundation/CustomSegmentControl.h"
#include "plans/QHCarChoosers.h"
#include "plans/QHCarInsuranceCalculationViewController.h"
#include "plans/QHCarInsurancePlanViewController.h"
#include "plans/QHCarInsurancePointView.h"
#include "plans/QHCarInsurancePreViewViewController.h"
#include "plans/QHMyPlanBookViewController.h"

using namespace plans_test;
using Form = QHCarInsuranceCalculationViewController;

namespace {

// Keeps one form and one server for the tests below. Helpers act through the form's table cells
// the way a finger would, and tests that need an answer from a chooser call the form's own
// callbacks instead. Tests call open() first, since every helper uses form.
class CarForm : public PlansFixture {
public:
    void SetUp() override {
        PlansFixture::SetUp();
        logIn();
        // Both routes answer by default, so a test that cares about other answers replaces the
        // route after SetUp. The price 950 is what an untouched form is expected to send on as
        // forcedinsureprice.
        server.on("/car_forced_insure", Reply::envelope(0, "ok", {{"forcedinsureprice", 950}}));
        server.on("/car_insure_culator", Reply::envelope(0, "ok", {{"carinsureid", 4417}, {"url", "http://127.0.0.1/q.html"}}));
    }
    // Puts an empty root under the form, so that pages the form pushes can be popped back to it.
    // The form asks for a compulsory price as it loads; waiting for that request here means later
    // counts start from one.
    void open() {
        form = std::make_shared<Form>();
        show(std::make_shared<ui::ViewController>());
        push(form);
        ASSERT_TRUE(waitForRequestsTo("/car_forced_insure", ++prices_));
        form->table->layoutIfNeeded();
    }
    // Scrolls without animation and lays the table out at once, so that cellForRow, called right
    // after, finds the row's cell in place.
    void scrollTo(int64_t row) {
        form->table->scrollToRow({0, row}, ui::TableViewScrollPosition::Middle, false);
        form->table->layoutIfNeeded();
    }
    // Gives null when the row holds another kind of cell. The callers use the result unchecked, so
    // pass a row with a tick box, such as 8, 12 or 15.
    std::shared_ptr<QHComplexSelectCell> check(int64_t row) {
        scrollTo(row);
        return std::dynamic_pointer_cast<QHComplexSelectCell>(form->table->cellForRow({0, row}));
    }
    // Row 3 holds the price field. The old text is cleared first, so that a price from an earlier
    // case isn't joined to the new one. The new text is pasted, as input from the user, rather
    // than set by code.
    void typePrice(const std::string& price) {
        scrollTo(3);
        auto cell = std::dynamic_pointer_cast<QHTextFiledCell>(form->table->cellForRow({0, 3}));
        ASSERT_NE(cell, nullptr);
        cell->editField->setText("");
        // Typing something and taking it back leaves the field empty, as a cleared price is.
        ASSERT_TRUE(ui::test::paste(cell->editField, price.empty() ? std::string("1") : price));
        if (price.empty()) {
            ASSERT_TRUE(ui::test::deleteBackward(cell->editField));
        }
    }
    // Submits and returns the quote request's fields.
    tallyo::test::ReceivedRequest submit() {
        // The count before the click makes the wait one for this very request, even when earlier
        // cases have sent quotes already. EXPECT is used because gtest's ASSERT macros can't
        // return from a function that has a result.
        const size_t before = server.requestsTo("/car_insure_culator").size();
        form->resultBtnClick();
        EXPECT_TRUE(waitForRequestsTo("/car_insure_culator", before + 1));
        prices_ = server.requestsTo("/car_forced_insure").size();
        return server.lastRequestTo("/car_insure_culator");
    }
    std::shared_ptr<Form> form;
    // Compulsory-price requests counted so far: open() raises it before waiting, submit() sets it
    // to what the server has received. A test that expects one more waits for prices_ + 1.
    size_t prices_ = 0;
};

}  // namespace

// The cases share one form, so each starts from what the reset after the previous quote left
// behind. A case lists just the fields it is about; a field missing from the request fails the
// comparison too.
TEST_F(CarForm, QuoteRequestAfterTheAgentsTaps) {
    struct Case {
        const char* what;
        std::function<void(CarForm&, Form&)> taps;
        std::map<std::string, std::string> sent;
    } cases[] = {
        {"untouched form", [](CarForm&, Form&) {},
         {{"thirdId", "0"}, {"glassbreak", "0"}, {"claims", "0"}, {"claimsName", "上年无理赔"}, {"typeId", "0"},
          {"typeName", "非营业个人6座以下"}, {"carlossy", "false"}, {"isnocard", "false"}, {"companyid", "1001"},
          {"carprice", "12.8"}, {"birthday", "2001-01"}, {"forcedinsureprice", "950"}}},
        {"row 8 ticked then unticked after an amount", [](CarForm& t, Form& f) {
             ASSERT_TRUE(ui::test::tap(ui::ViewPtr(t.check(8)->complexBtn)));
             f.getThirdCoverageMessage({{"thirdId", "5"}, {"thirdName", "50万"}});
             // The second tap takes the tick away. The amount's name still goes out as "50万", but
             // thirdId falls back to "0" and thirdIdSelect to "0": the tick decides whether the
             // chosen id counts.
             ASSERT_TRUE(ui::test::tap(ui::ViewPtr(t.check(8)->complexBtn)));
         },
         {{"thirdId", "0"}, {"thirdName", "50万"}, {"thirdIdSelect", "0"}}},
        {"row 8 ticked with an amount", [](CarForm& t, Form& f) {
             ASSERT_TRUE(ui::test::tap(ui::ViewPtr(t.check(8)->complexBtn)));
             f.getThirdCoverageMessage({{"thirdId", "5"}, {"thirdName", "50万"}});
         },
         {{"thirdId", "5"}, {"thirdIdSelect", "1"}}},
        {"imported glass without row 12", [](CarForm& t, Form&) {
             // Tag 300 is the imported glass choice inside row 12. Choosing it doesn't tick the
             // row, so glassbreak stays "0".
             ASSERT_TRUE(ui::test::tap(t.check(12)->contentView()->viewWithTag(300)));
         },
         {{"glassbreak", "0"}}},
        {"imported glass with row 12", [](CarForm& t, Form& f) {
             // A tap on row 12 itself ticks it, unlike row 8, where the row tap opens the amounts
             // chooser and the tick has its own button. With the tick in place the same choice
             // sends "1".
             f.table->tapRow({0, 12});
             ASSERT_TRUE(ui::test::tap(t.check(12)->contentView()->viewWithTag(300)));
         },
         {{"glassbreak", "1"}, {"glassbreakSelect", "1"}}},
        {"discounts for rows 7 and 17", [](CarForm&, Form& f) {
             // getDiscountMessage gets just the value, so selectDiscount has to name the row
             // before each call: 7 puts 9.5 into forceinsurediscount, 17 puts 8.0 into
             // commerceinsurediscount.
             f.selectDiscount = 7;
             f.getDiscountMessage("9.5");
             f.selectDiscount = 17;
             f.getDiscountMessage("8.0");
         },
         {{"forceinsurediscount", "9.5"}, {"commerceinsurediscount", "8.0"}}},
        {"sheets and cancel", [](CarForm&, Form& f) {
             f.table->tapRow({0, 4});
             ASSERT_TRUE(ui::test::answerSheet("两年无理赔"));
             // Cancelling the sheet of row 16 must leave its value alone. No case touches that row
             // otherwise, so 3000 is the form's own starting value.
             f.table->tapRow({0, 16});
             ASSERT_TRUE(ui::test::answerSheet("取消"));
         },
         {{"claims", "1"}, {"claimsName", "两年无理赔"}, {"carscratch", "3000"}}},
        {"date cut to the month, a typed seat count kept unticked", [](CarForm& t, Form& f) {
             f.dataPickerViewSelectDate("2016-03-15");
             // Tag 101 is the seat field in row 15. Its row stays unticked, yet the typed 5 is
             // sent with carpeopleSelect "0", whereas an unticked row 8 sends its id as "0".
             auto seats = std::dynamic_pointer_cast<ui::TextField>(t.check(15)->contentView()->viewWithTag(101));
             ASSERT_TRUE(ui::test::paste(seats, "5"));
         },
         {{"birthday", "2016-03"}, {"carpeople", "5"}, {"carpeopleSelect", "0"}}},
        {"region and company", [](CarForm&, Form& f) {
             // The region comes by notification and not by a callback, so the form has to be
             // listening while it is open. provinceID goes out under the name prncode and city
             // under cityName.
             core::NotificationCenter::defaultCenter().post(
                 "NSNotification_AddRessList_GetCity", Json{{"province", "江苏省"}, {"provinceID", "320000"}, {"city", "南京市"}, {"cityID", 320100}});
             f.getTheSelectedCompantMessage({{"companyid", "1010"}, {"companyname", "太平洋财险"}});
         },
         {{"prncode", "320000"}, {"cityName", "南京市"}, {"companyid", "1010"}, {"companyname", "太平洋财险"}}},
    };
    open();
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Typed anew in each case, because the reset sets carprice to 0 and a price below one
        // would stop the quote with an alert.
        typePrice("12.8");
        c.taps(*this, *form);
        const auto sent = submit();
        for (const auto& [key, value] : c.sent) EXPECT_EQ(sent.param(key), value) << key;
        EXPECT_EQ(sent.param("userid"), "77");
        auto quote = topAs<QHCarInsurancePreViewViewController>();
        ASSERT_NE(quote, nullptr);
        EXPECT_EQ(quote->url, "http://127.0.0.1/q.html");
        // Back to the form without animation, so that the next case's taps land on it and not on
        // the quote page.
        nav->popViewController(false);
        ui::test::settle();
        ASSERT_TRUE(waitForRequestsTo("/car_forced_insure", prices_));
    }
}

// The commercial discount outlives the reset while the vehicle type and the price go back to 0.
// All three are changed before the quote, so that a value left in place can be told from one put
// back.
TEST_F(CarForm, ResetAfterAQuoteKeepsTheCommercialDiscount) {
    open();
    form->selectDiscount = 17;
    form->getDiscountMessage("8.0");
    form->getCarVehicleTypeMessage({{"typeId", "3"}, {"typeName", "营业出租租赁6座以下"}});
    typePrice("20");
    submit();
    EXPECT_EQ(form->dictionary["commerceinsurediscount"], "8.0");
    EXPECT_EQ(form->dictionary["typeId"], 0);
    EXPECT_EQ(form->dictionary["carprice"], 0);
    ASSERT_TRUE(waitForRequestsTo("/car_forced_insure", 3));  // load, the chosen type, the reset
    // The last two are under way together and may reach the server in either order.
    const auto sent = server.requestsTo("/car_forced_insure");
    // Request 0 is the load, which open() has waited for, so it is skipped. The other two are
    // compared without order: typeId "3" from the choice and "0" from the reset pass whichever
    // comes first.
    std::multiset<std::string> types;
    for (size_t i = 1; i < sent.size(); ++i) types.insert(sent[i].param("typeId").value_or(""));
    EXPECT_EQ(types, (std::multiset<std::string>{"0", "3"}));
}

TEST_F(CarForm, PricesBelowOneAreRefusedAndAQuoteIsSentOnce) {
    open();
    // A number below one, an emptied field and text that is no number all end in the same alert.
    // It is answered in each round, so that the next round's alert can't be mistaken for this one.
    for (const char* price : {"0.5", "", "abc"}) {
        SCOPED_TRACE(price);
        typePrice(price);
        form->resultBtnClick();
        ASSERT_NE(ui::test::topAlert(), nullptr);
        EXPECT_EQ(ui::test::topAlert()->message(), "请输入车价");
        ASSERT_TRUE(ui::test::answerAlert("确定"));
    }
    EXPECT_EQ(server.requestsTo("/car_insure_culator").size(), 0u);
    // The 0.3 delay keeps the first quote under way while the second click comes, and that click
    // must send nothing. The answer is a refusal, so the form has to stay on top and show the
    // server's message.
    server.on("/car_insure_culator", Reply::envelope(1, "报价服务繁忙", nullptr).delayed(0.3));
    typePrice("15");
    form->resultBtnClick();
    form->resultBtnClick();
    EXPECT_TRUE(form->isQuoting());
    ASSERT_TRUE(waitFor([&] { return !form->isQuoting(); }));
    EXPECT_EQ(server.requestsTo("/car_insure_culator").size(), 1u);
    EXPECT_TRUE(shows("报价服务繁忙"));
    EXPECT_EQ(nav->topViewController(), form);
}

TEST_F(CarForm, OnlyTheLatestCompulsoryPriceCounts) {
    open();
    // The first type's price is held back 0.6 while the second's comes at once, so the answers
    // arrive in the opposite order to the requests. The late 1100 must not replace 1350.
    server.on("/car_forced_insure?typeId=1", Reply::envelope(0, "ok", {{"forcedinsureprice", 1100}}).delayed(0.6));
    server.on("/car_forced_insure?typeId=2", Reply::envelope(0, "ok", {{"forcedinsureprice", 1350}}));
    form->getCarVehicleTypeMessage({{"typeId", 1}, {"typeName", "非营业个人6-10座"}});
    form->getCarVehicleTypeMessage({{"typeId", 2}, {"typeName", "非营业企业6座以下"}});
    ASSERT_TRUE(waitForRequestsTo("/car_forced_insure", 3));
    // The condition is never true, so the loop runs its full second. Stopping sooner would check
    // the price before the delayed answer had a chance to overwrite it.
    core::RunLoop::main().runUntil([] { return false; }, 1.0);
    EXPECT_EQ(form->dictionary["forcedinsureprice"], 1350);
    EXPECT_EQ(form->dictionary["typeName"], "非营业企业6座以下");
}

TEST_F(CarForm, ChoosersHandTheirRowBack) {
    open();
    server.on("/getVehicleType", Reply::envelope(0, "ok", Json::parse(R"([{"typeId": "1", "typeName": "非营业个人6-10座"}])")));
    server.on("/getThirdBaoe", Reply::envelope(1, "服务维护中", nullptr));
    form->table->tapRow({0, 5});
    auto types = topAs<QHCarVehicleTypeViewController>();
    ASSERT_NE(types, nullptr);
    ASSERT_TRUE(waitForRequestsTo("/getVehicleType", 1));
    // The request reaching the server doesn't mean the answer has been read, so the row is waited
    // for as well before it is tapped.
    ASSERT_TRUE(waitFor([&] { return types->dataArray.size() == 1; }));
    // The vehicle types show the lines of empty rows below their last; the other two lists end
    // at their last row.
    types->table->layoutIfNeeded();
    const auto lines = types->table->separatorsBelowRowsShown();
    ASSERT_FALSE(lines.empty());
    // One loaded row takes the first 45, and the line of the first empty row ends 44 further down,
    // at 89.
    EXPECT_EQ(lines.front().maxY(), 45 + 44);
    // Less than one more empty row of 44 fits under the last line, or exactly one ends at the
    // table's edge: the lines fill the table.
    EXPECT_GE(lines.back().maxY() + 44, types->table->bounds().height);
    types->table->tapRow({0, 0});
    EXPECT_EQ(top(), form);
    // The list carries typeId as the text "1", and the form holds it as the number 1. The new type
    // also makes the form ask for its compulsory price again.
    EXPECT_EQ(form->dictionary["typeId"], 1);
    ASSERT_TRUE(waitForRequestsTo("/car_forced_insure", prices_ + 1));
    EXPECT_EQ(server.lastRequestTo("/car_forced_insure").param("typeId"), "1");

    form->table->tapRow({0, 8});
    auto amounts = topAs<QHThirdCoverageViewController>();
    ASSERT_NE(amounts, nullptr);
    ASSERT_TRUE(waitForRequestsTo("/getThirdBaoe", 1));
    EXPECT_TRUE(shows("服务维护中"));
    EXPECT_TRUE(amounts->dataArray.empty());
    EXPECT_TRUE(amounts->table->separatorsBelowRowsShown().empty());
    // With an empty list there is no row whose tap would close the chooser, so the test goes back
    // by itself.
    nav->popViewController(false);
    ui::test::settle();

    form->table->tapRow({0, 7});
    auto discounts = topAs<QHDiscountViewController>();
    ASSERT_NE(discounts, nullptr);
    // From 5.0 to 10.0 in steps of 0.1 makes 51 entries, so row 45 is 5.0 + 4.5 = 9.5. Here the
    // tap on row 7 sets which discount is being chosen, and the test doesn't touch selectDiscount.
    ASSERT_EQ(discounts->dataArray.size(), 51u);
    EXPECT_EQ(discounts->dataArray.front(), "5.0");
    EXPECT_EQ(discounts->dataArray.back(), "10.0");
    EXPECT_TRUE(discounts->table->separatorsBelowRowsShown().empty());
    discounts->table->tapRow({0, 45});
    EXPECT_EQ(top(), form);
    EXPECT_EQ(form->dictionary["forceinsurediscount"], "9.5");
}

TEST_F(CarForm, QuotePageAnswerAndTheQuoteListsDelete) {
    user()->planSendType = 0;
    Json posted;
    auto observer = core::NotificationCenter::defaultCenter().addObserver(
        kClientSendPlanNotification, [&](const core::Notification& note) { posted = note.object; });
    auto quote = std::make_shared<QHCarInsurancePreViewViewController>();
    quote->setScreenValue("url", server.baseUrl() + "quote.html");
    // The answer is built from this record and not from the page's own address: the post carries
    // the record's url, and its carinsureid "4417" becomes the number 4417 under planid.
    quote->setScreenValue("dict", Json{{"carinsureid", "4417"}, {"url", "http://127.0.0.1/q.html"}});
    auto root = std::make_shared<ui::ViewController>();
    show(root);
    push(quote);
    ASSERT_TRUE(ui::test::paste(quote->contentTF, "这是您的车险报价"));
    quote->buttonClick();
    EXPECT_EQ(posted, (Json{{"planid", 4417}, {"url", "http://127.0.0.1/q.html"}, {"content", "这是您的车险报价"}}));
    EXPECT_EQ(top(), root);  // a stack shorter than three: the root

    server.on("/my_car_insure", Reply::envelope(0, "ok", Json::parse(R"([
        {"carinsureid": 4417, "typeid": "非营业个人6座以下", "time": "2026-12-11", "carprice": "12.5", "url": "u1"},
        {"carinsureid": 4390, "typeid": "非营业企业", "time": "2026-12-03", "carprice": 23, "url": "u2"}])")));
    // This refusal has its message under tips. The list must show it and keep both rows, since the
    // server has deleted nothing.
    server.on("/delete_carinsure_plan", Reply::json({{"code", 3}, {"tips", "报价单不存在"}}));
    auto list = std::make_shared<QHCarInsurancePlanViewController>();
    push(list);
    ASSERT_TRUE(waitForRequestsTo("/my_car_insure", 1));
    list->table->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(list->table->frame().y, 94);
    EXPECT_TRUE(shows("12.5万"));
    ASSERT_TRUE(list->table->swipeToDelete({0, 0}));
    ASSERT_TRUE(list->table->confirmDelete());
    ASSERT_TRUE(waitForRequestsTo("/delete_carinsure_plan", 1));
    EXPECT_EQ(server.lastRequestTo("/delete_carinsure_plan").param("carinsureid"), "4417");
    EXPECT_EQ(list->items().size(), 2u);
    EXPECT_TRUE(shows("报价单不存在"));
    ui::test::advance(3);
    user()->planSendType = 0;
    // With StandIn under the quote page's name, the test can read the values the list passes when
    // it opens a row. The registry is shared, so the entry is taken out again at the end.
    ui::ScreenRegistry::shared().add("QHCarInsurancePreViewViewController", [] { return std::make_shared<StandIn>("QHCarInsurancePreViewViewController"); });
    list->table->tapRow({0, 1});
    auto opened = topAs<StandIn>();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->values["url"], "u2");
    // Opening a quote from the list switches planSendType from 0 to 1; it is put to 0 just before
    // the tap so that the change shows.
    EXPECT_EQ(user()->planSendType, 1);
    ui::ScreenRegistry::shared().remove("QHCarInsurancePreViewViewController");
}

TEST_F(CarForm, PlanBooksPagerSwitchesAndLaysBothListsBelowItsBar) {
    server.on("/my_plans", Reply::envelope(0, "ok", Json::array()));
    server.on("/my_car_insure", Reply::envelope(0, "ok", Json::array()));
    auto pager = std::make_shared<QHMyPlanBookViewController>();
    show(std::make_shared<ui::ViewController>());
    push(pager);
    ASSERT_TRUE(waitForRequestsTo("/my_plans", 1));
    auto proposals = std::dynamic_pointer_cast<QHSavedPlansController>(pager->viewControllers()[0]);
    ASSERT_NE(proposals, nullptr);
    EXPECT_DOUBLE_EQ(proposals->table->frame().y, 94);
    // The strip draws its titles itself: the touch is its value change.
    pager->titleStrip()->setSelectedSegmentIndex(1);
    pager->titleStrip()->sendActions(ui::ValueChanged);
    ui::test::settle();
    EXPECT_EQ(pager->selectedIndex(), 1u);
    ASSERT_TRUE(waitForRequestsTo("/my_car_insure", 1));
    // Two segments share the width, so the indicator's centre is at a quarter for the first and at
    // three quarters for the second.
    EXPECT_DOUBLE_EQ(pager->indicator->center().x, ui::Screen::size().width * 0.75);
    // By code the segment and the indicator move, the page stays; an index past the segments
    // changes nothing.
    pager->setSegmentControlViewIndex(0);
    ui::test::settle();
    EXPECT_EQ(pager->titleStrip()->selectedSegmentIndex(), 0);
    EXPECT_DOUBLE_EQ(pager->indicator->center().x, ui::Screen::size().width * 0.25);
    EXPECT_EQ(pager->selectedIndex(), 1u);
    pager->setSegmentControlViewIndex(2);
    ui::test::settle();
    EXPECT_EQ(pager->titleStrip()->selectedSegmentIndex(), 0);
    EXPECT_DOUBLE_EQ(pager->indicator->center().x, ui::Screen::size().width * 0.25);
    ASSERT_TRUE(ui::test::tap(ui::ViewPtr(pager->backButton)));
    ui::test::settle();
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

// The options field is JSON text inside the record, and its values may be numbers or strings. Seat
// number 2 reads "9座" and 1 reads "7座"; 3 and unreadable text both read "7座以下". Missing amounts
// become "0万元" and "否".
TEST(QuoteSummary, LinesAndThePriceLine) {
    struct Case {
        const char* options;
        Json count;
        std::vector<std::string> values;  // seats, liability, contributing
        // 210 with the price line and 190 without it; a count of 0 or null leaves the line out.
        double height;
    } cases[] = {
        {R"({"seatnumber": 2, "thirdliability": 50, "contributing": 1})", 12, {"9座", "50万元", "是"}, 210},
        {R"({"seatnumber": "1", "thirdliability": "20", "contributing": "0"})", "3", {"7座", "20万元", "否"}, 210},
        {R"({"seatnumber": 3})", 0, {"7座以下", "0万元", "否"}, 190},
        {"not json", nullptr, {"7座以下", "0万元", "否"}, 190},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        const Json record = {{"options", c.options}, {"count", c.count}, {"verPrice", "3000"}};
        // The height is worked out from the record before there is a view, so it can size the
        // frame. The record then goes into dict before updateData, which fills the lines from it.
        auto view = QHCarInsurancePointView::make({10, 0, 355, QHCarInsurancePointView::viewForHeight(record)});
        view->dict = record;
        view->updateData();
        EXPECT_DOUBLE_EQ(QHCarInsurancePointView::viewForHeight(record), c.height);
        // All nine subviews exist in every case, with the price label hidden rather than removed,
        // so the lines can be found by index. The second subview of a line holds its value.
        ASSERT_EQ(view->contentView->subviews().size(), 9u);
        auto valueOf = [&](size_t line) { return ui::test::textOf(*view->contentView->subviews()[line]->subviews()[1]); };
        EXPECT_EQ(valueOf(0), c.values[0]);
        EXPECT_EQ(valueOf(1), "是");
        EXPECT_EQ(valueOf(2), c.values[1]);
        EXPECT_EQ(valueOf(3), c.values[2]);
        EXPECT_EQ(view->priceLabel->isHidden(), c.height == 190);
    }
    const Json record = {{"options", R"({"seatnumber": 2})"}, {"count", 12}, {"verPrice", "3000"}};
    auto view = QHCarInsurancePointView::make({0, 0, 355, 210});
    view->dict = record;
    view->updateData();
    EXPECT_EQ(view->priceLabel->text(), " 12人报价 均价 3000元");
    EXPECT_NE(render::snapshot(*view, 2), nullptr);
}

// The certification form against a loopback server on the virtual clock: a burst of taps sends
// once, a check under way is asked again two seconds apart and only so often, a form that left
// asks no more, and the refusal texts.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "rewards/QHCertificationViewController.h"
#include "rewards/RewardsFixture.h"

using tallyo::test::Reply;
using tallyo::test::RewardsFixture;

namespace {

// The reply carries userlevel 0 and type 0 and has no real name or company. When the first test
// finds 1, 1, "张晓明" and "平安人寿" on the user, those values therefore cannot have been copied from
// this data.
const Json kCertified = {{"userid", "77"},  {"password", "pw-hash"}, {"province", "浙江省"}, {"city", "杭州市"},
                         {"userlevel", 0},  {"type", 0},            {"money", "50.00"}};

class CertificationForm : public RewardsFixture {
protected:
    void SetUp() override {
        RewardsFixture::SetUp();
        standIn("QHTallyoActivateViewController");
        standIn("QHCompanyListViewController");
        // A plain root goes in first, so the form sits above another screen and can be popped in
        // the test where it leaves.
        show(std::make_shared<ui::ViewController>());
        form = std::make_shared<QHCertificationViewController>();
        nav->pushViewController(form, false);
        ui::test::settle();
    }

    void fill() {
        form->nameTF->setText("张晓明");
        form->codeTF->setText("330102199001011234");
        // Stands in for the company list's answer: the id goes out as companyid, and the name ends
        // up on the company button and, after success, on the user.
        form->getTheSelectedCompantMessage({{"companyid", "12"}, {"companyname", "平安人寿"}});
    }

    // Taps "认证" and lets the delayed send go out.
    void send() {
        // A failed ASSERT here returns from this helper alone, and the calling test carries on.
        ASSERT_TRUE(ui::test::tap(form->actionBtn));
        ui::test::advance(1.0);
    }

    size_t certifications() const { return server.requestsTo("/certification").size(); }

    std::shared_ptr<QHCertificationViewController> form;
};

}  // namespace

TEST_F(CertificationForm, ABurstOfTapsSendsOnceASecondAfterTheLast) {
    server.on("/certification", Reply::envelope(0, "3", kCertified));
    int certified = 0;
    // The lambda writes to certified by reference. The counter is declared before watch, so it
    // outlives it.
    auto watch = core::NotificationCenter::defaultCenter().addObserver(
        "NSNotification_Mine_Certification", [&](const core::Notification&) { ++certified; });
    fill();
    // Taps fall at 0, 0.5 and 1.0 virtual seconds and the loop ends at 1.5. The next 0.4 reaches
    // 1.9, which is 0.9 after the last tap, and the final 0.1 reaches the full second.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(ui::test::tap(form->actionBtn));
        ui::test::advance(0.5);
    }
    ui::test::advance(0.4);
    // Gives a request sent too early the chance to arrive, so the zero below means more than that
    // the server had not been reached yet.
    settle();
    EXPECT_EQ(certifications(), 0u) << "nothing before a second after the last tap";
    ui::test::advance(0.1);
    ASSERT_TRUE(waitForRequests("/certification", 1));
    // The next screen appearing marks the reply as handled; the user's fields are read after that.
    ASSERT_TRUE(waitFor([&] { return topName() == "QHTallyoActivateViewController"; }));
    EXPECT_EQ(certifications(), 1u);

    const auto sent = server.requestsTo("/certification").front();
    EXPECT_EQ(sent.param("username"), "张晓明");
    EXPECT_EQ(sent.param("personid"), "330102199001011234");
    EXPECT_EQ(sent.param("city"), "330100") << "the user's own city code while no region was picked";
    EXPECT_EQ(sent.param("companyid"), "12");
    EXPECT_EQ(sent.param("isopenname"), "0");
    // A message of 3 with code 0 is a success all the same.
    EXPECT_EQ(user()->userlevel, 1);
    EXPECT_EQ(user()->type, 1);
    EXPECT_EQ(user()->realname, "张晓明");
    EXPECT_EQ(user()->company, "平安人寿");
    EXPECT_EQ(user()->city, "杭州市") << "no region picked: the parsed city stays";
    EXPECT_EQ(certified, 1);
    EXPECT_TRUE(made["QHTallyoActivateViewController"]->values.empty()) << "no receive dictionary";
}

TEST_F(CertificationForm, AskingAgainIsSpacedAndEndsAfterThirtyResends) {
    // With code 1, message "2" means the check is still running, so the form keeps asking and this
    // constant reply drives it to its limit.
    server.on("/certification", Reply::envelope(1, "2", nullptr));
    fill();
    send();
    ASSERT_TRUE(waitForRequests("/certification", 1));
    ASSERT_TRUE(waitFor([&] { return ui::test::findByText("正在认证,请稍后") != nullptr; }));
    // Taps while the check runs start nothing.
    form->actionBtnClick();
    ui::test::advance(1.9);
    settle();
    EXPECT_EQ(certifications(), 1u) << "no resend before two seconds";
    for (int i = 1; i <= QHCertificationViewController::kMaxResends; ++i) {
        // The first pass adds 0.1 to the 1.9 already elapsed; later passes cover a whole
        // two-second gap.
        ui::test::advance(i == 1 ? 0.1 : 2.0);
        ASSERT_TRUE(waitForRequests("/certification", size_t(i) + 1)) << i;
        // The count moves on once a reply is handled, reaching 2 after the first resend. Waiting
        // for it keeps the virtual clock from running ahead of the next timer. On the last pass
        // the capped value already holds, so the end of the check is awaited separately below.
        ASSERT_TRUE(waitFor([&] { return form->resendCount() == std::min(i + 1, QHCertificationViewController::kMaxResends) || !form->isChecking(); }));
    }
    ASSERT_TRUE(waitFor([&] { return !form->isChecking(); }));
    EXPECT_TRUE(ui::test::findByText("查询数据出错,请重试"));
    ui::test::advance(10);
    settle();
    // The extra one is the original send, which is not a resend.
    EXPECT_EQ(certifications(), size_t(QHCertificationViewController::kMaxResends) + 1);
}

TEST_F(CertificationForm, AFormThatLeftAsksNoMore) {
    // Message "3" with code 1 is a check under way, while the first test's "3" with code 0 is a
    // success: the code decides before the message does.
    server.on("/certification", Reply::envelope(1, "3", nullptr));
    fill();
    send();
    ASSERT_TRUE(waitForRequests("/certification", 1));
    ASSERT_TRUE(waitFor([&] { return ui::test::findByText("认证进行中,请稍后") != nullptr; }));
    // The fixture's form pointer still holds the controller, so the silence must come from its
    // leaving the screen and not from its destruction.
    nav->popViewController(false);
    // Five seconds would have room for two resends.
    ui::test::advance(5);
    settle();
    EXPECT_EQ(certifications(), 1u);
}

TEST_F(CertificationForm, RefusalsShowTheirTextAndKeepTheForm) {
    struct Case {
        const char* what;
        std::string message;
        const char* shown;  // nullptr: nothing
    } cases[] = {
        {"ID refused", "1", "身份证不正确"},
        {"name and ID differ", "5", "真实姓名与身份证不符"},
        {"registered already", "8", "身份证已注册"},
        {"code outside the table", "10", nullptr},
        {"words instead of a code", "身份证格式有误", "身份证格式有误"},
    };
    fill();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.on("/certification", Reply::envelope(1, c.message, nullptr));
        // The server's log keeps growing across the cases, so each one waits for one request more
        // than it started with.
        const size_t before = certifications();
        send();
        ASSERT_TRUE(waitForRequests("/certification", before + 1));
        ASSERT_TRUE(waitFor([&] { return !form->isChecking(); }));
        settle();
        // A null text skips this lookup; that case still checks that the check ends, the progress
        // text goes and the fields stay.
        if (c.shown) {
            EXPECT_TRUE(ui::test::findByText(c.shown));
        }
        EXPECT_FALSE(ui::test::findByText("正在认证中"));
        ui::test::advance(2.5);
        EXPECT_EQ(form->nameTF->text(), "张晓明");
        EXPECT_EQ(form->companyBtn->currentTitle(), "平安人寿");
    }
    EXPECT_EQ(topName(), "QHCertificationViewController");
}

TEST_F(CertificationForm, EmptyFieldsAndNoCompanySendNothing) {
    // Spaces alone count as an empty name.
    form->nameTF->setText("   ");
    send();
    ASSERT_TRUE(ui::test::topAlert());
    EXPECT_EQ(ui::test::topAlert()->message(), "请输入您的真实姓名");
    ASSERT_TRUE(ui::test::answerAlert("确定"));
    form->nameTF->setText("张晓明");
    form->codeTF->setText("330102199001011234");
    // Name and number are now filled, so the missing company is what stops this attempt, and its
    // text is looked up on screen instead of in an alert.
    send();
    EXPECT_TRUE(ui::test::findByText("请选择所属公司"));
    settle();
    EXPECT_EQ(certifications(), 0u);
}

TEST_F(CertificationForm, OnlyItsOwnRegionPickFillsTheForm) {
    const Json region = {{"province", "江苏省"}, {"provinceID", "320000"}, {"city", "南京市"}, {"cityID", "320100"}};
    // The same notification is posted twice with the same region; opening the picker from this
    // form in between is what makes the second one count.
    core::NotificationCenter::defaultCenter().post("NSNotification_AddRessList_GetCity", region);
    EXPECT_EQ(form->areaLabel->text(), "浙江省 杭州市") << "another screen's pick";
    form->areaBtnClick();
    ui::test::settle();
    core::NotificationCenter::defaultCenter().post("NSNotification_AddRessList_GetCity", region);
    EXPECT_EQ(form->areaLabel->text(), "江苏省 南京市");
    EXPECT_EQ(form->dictionary["cityID"], "320100");
}

// Real-name verification: what is sent (the common parameters and the two typed values, never
// an answer's other keys), the fields of other screens ignored, the layouts by state, the
// manual association and the checks before sending.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "foundation/QHTextFiledCell.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "rewards/QHMineRealNameController.h"
#include "rewards/RewardsFixture.h"

using tallyo::test::Reply;
using tallyo::test::RewardsFixture;

namespace {

// Opens the page on a given certification state. The first request is always the page's own load,
// so whatever a test sends is counted from the second.
class RealName : public RewardsFixture {
protected:
    // The answer is registered before the page is pushed, because the page asks for its state on
    // opening. An empty state leaves the dictionary empty, so the wait for it is skipped then.
    void open(const Json& state) {
        server.on("/realname_certification", Reply::envelope(0, "ok", state));
        show(std::make_shared<ui::ViewController>());
        page = std::make_shared<QHMineRealNameController>();
        nav->pushViewController(page, false);
        ASSERT_TRUE(waitForRequests("/realname_certification", 1));
        ASSERT_TRUE(waitFor([&] { return !page->dictionary.empty() || state.empty(); }));
        settle();
    }

    // Row 0 holds the name and row 1 the number. The result is null when the row has no cell in
    // sight or one of another kind, so a test that goes on to type checks it first.
    std::shared_ptr<ui::TextField> field(int64_t row) {
        auto cell = std::dynamic_pointer_cast<QHTextFiledCell>(page->table->cellForRow(ui::IndexPath::forRow(row, 0)));
        return cell ? cell->editField : nullptr;
    }

    std::shared_ptr<QHMineRealNameController> page;
};

}  // namespace

TEST_F(RealName, SendsTheTypedValuesAndNeverAnAnswersOtherKeys) {
    open({{"realname_cert_status", 0}, {"password", "answer-secret"}, {"token", "t-1"}});
    // Another screen's field posting the same notice changes nothing here.
    auto stranger = std::make_shared<ui::TextField>(ui::Rect{0, 0, 100, 30});
    // The field has the same tag as the page's name field but is not part of the page. Going by
    // the tag alone, the page would take 别人 as the typed name.
    stranger->setTag(QHMineRealNameController::kNameTag);
    window->addSubview(stranger);
    ASSERT_TRUE(ui::test::type(stranger, "别人"));
    stranger->removeFromSuperview();
    auto name = field(0);
    auto id = field(1);
    ASSERT_TRUE(name && id);
    ASSERT_TRUE(ui::test::type(name, "张晓明"));
    ASSERT_TRUE(ui::test::type(id, "11010519491231002X"));
    EXPECT_EQ(page->typedName, "张晓明");
    ASSERT_TRUE(ui::test::tap(page->yanzhengBtn));
    // Checked right after the tap, before the answer is waited for: a second tap in between must
    // not send another request.
    EXPECT_FALSE(page->yanzhengBtn->isEnabled()) << "one verification at a time";
    ASSERT_TRUE(waitForRequests("/realname_certification", 2));
    const auto sent = server.lastRequestTo("/realname_certification");
    EXPECT_EQ(sent.param("name"), "张晓明");
    EXPECT_EQ(sent.param("idcard"), "11010519491231002X");
    EXPECT_EQ(sent.param("userid"), "77");
    EXPECT_EQ(sent.param("password"), "pw-hash") << "the user's own, not the answer's";
    // The answer's token must not travel back. If the request were built from the loaded state,
    // both this key and the answer's password would be in it.
    EXPECT_EQ(sent.param("token"), std::nullopt);
}

// Each case has one thing wrong: a name of spaces only, no number, or a number of 16 characters
// where the accepted one in this file has 18.
TEST_F(RealName, ChecksBeforeSending) {
    open({{"realname_cert_status", 0}});
    struct Case {
        const char* name;
        const char* id;
        const char* refusal;
    } cases[] = {
        {"   ", "11010519491231002X", "请输入真实姓名"},
        {"张晓明", "", "请输入身份证号"},
        {"张晓明", "1101051949123100", "您输入的身份证号码格式不正确"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusal);
        // The values are set and the handler called directly, so the checks are tested without the
        // fields and the button.
        page->typedName = c.name;
        page->typedIdcard = c.id;
        page->yanzhengBtnClick();
        EXPECT_TRUE(ui::test::findByText(c.refusal));
        ui::test::advance(1.5);
    }
    settle();
    // The one request is the load made by open(); none of the three entries was sent.
    EXPECT_EQ(server.requestsTo("/realname_certification").size(), 1u);
}

// Verified by name but without a certificate: the name is fixed, and row 1 offers the association
// instead of a number to type.
TEST_F(RealName, AVerifiedAgentWithoutCertificateAssociatesByTheRow) {
    open({{"realname_cert_status", 1}, {"circ_cert_status", 0}, {"name", "张晓明"}, {"idcard", "11010519491231002X"}});
    EXPECT_EQ(field(0)->text(), "张晓明");
    EXPECT_FALSE(field(0)->isEnabled());
    EXPECT_EQ(field(1)->placeholder(), "请点击手动关联");
    EXPECT_TRUE(ui::test::findContainingText("需要手动关联情形"));
    // A click on the disabled field that covers most of a row reaches the row under it.
    auto clickField = [&](int64_t row) {
        auto shown = field(row);
        window->tap(shown->convertPointTo(shown->bounds().center(), nullptr));
    };
    clickField(0);
    settle();
    EXPECT_EQ(server.requestsTo("/realname_certification").size(), 1u) << "row 0 does nothing";
    // Registered before the click, since the association uses the same path and would otherwise
    // get the old state again.
    server.on("/realname_certification",
              Reply::envelope(0, "ok", {{"realname_cert_status", 1}, {"circ_cert_status", 1}, {"bizlicense", "00201807330100001234"}}));
    clickField(1);
    ASSERT_TRUE(waitForRequests("/realname_certification", 2));
    // Nothing was typed in this test, so the name sent comes from the loaded state.
    EXPECT_EQ(server.lastRequestTo("/realname_certification").param("name"), "张晓明");
    ASSERT_TRUE(waitFor([&] { return page->isAssociated(); }));
    settle();
    // Once associated, row 1 shows the licence number from the new answer in place of the
    // placeholder.
    EXPECT_EQ(field(1)->text(), "00201807330100001234");
    EXPECT_FALSE(ui::test::findContainingText("需要手动关联情形"));
}

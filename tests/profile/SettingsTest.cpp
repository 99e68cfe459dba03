// Personal settings, the phone change popup, the account page and the logout of the system
// settings against a loopback server.
#include <fstream>

#include "foundation/JsonData.h"
#include "platform/core/AppHome.h"
#include "platform/core/Keychain.h"
#include "platform/core/NotificationCenter.h"
#include "platform/render/Image.h"
#include "platform/services/PushService.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Popup.h"
#include "platform/ui/test/Lists.h"
#include "profile/QHAccountAndSafeViewController.h"
#include "profile/QHChangePhoneView.h"
#include "profile/QHMineSettingViewController.h"
#include "profile/QHSystemSettingViewController.h"
#include "shell/QHEditVerifyViewController.h"
#include "shell/QHAppIndexViewController.h"
#include "shell/QHLoginViewController.h"
#include "ProfileFixture.h"

using namespace profiletest;

namespace {

// Each test starts with a logged-in user and an endpoint that accepts changes. A test that needs a
// refusal registers its own reply for the same path, which then takes the place of the one from
// SetUp().
class Settings : public ProfileFixture {
protected:
    void SetUp() override {
        ProfileFixture::SetUp();
        // These values come back as expectations below: the first editor case wants qq "1234" sent
        // along, and a refused phone change must leave "13800138000" in place. The real name 张三
        // that two tests expect is not set here.
        logIn({{"kik", "old_wx"}, {"qq", "1234"}, {"ue_level", 1}, {"sex", 1}, {"phone", "13800138000"}});
        // The company id in this reply is 5, while the company test sends 12, so that test can
        // tell a value taken from the answer from one taken from the choice.
        server.on("/modify_my_information", Reply::envelope(0, "修改成功", Json{{"c_id", 5}, {"c_name", "平安人寿"}}));
    }
    std::shared_ptr<QHMineSettingViewController> open() {
        auto page = std::make_shared<QHMineSettingViewController>();
        show(page);
        return page;
    }
    // Counts the change requests the server has received since the test began. Tests compare it
    // before and after an action to show that nothing was sent.
    size_t changes() const { return server.requestsTo("/modify_my_information").size(); }
    tallyo::test::ReceivedRequest lastChange() const { return server.lastRequestTo("/modify_my_information"); }
    // Answers the open alert, typing `text` into its emptied field first when it has one (the
    // field keeps what it takes of the keys).
    static void answer(const std::string& button, const std::optional<std::string>& text = std::nullopt) {
        // The ASSERT macros leave only this helper, not the calling test, so after a missing alert
        // the test runs on with the failure recorded.
        auto alert = ui::test::topAlert();
        ASSERT_TRUE(alert);
        if (text) {
            auto field = alert->textFieldAtIndex(0);
            // Emptying comes first so that the typed text replaces the old value instead of
            // joining it. The result of type() is dropped on purpose: a number field refuses some
            // keys, as with "12345678xy", and the test judges what was sent instead.
            field->setText("");
            (void)ui::test::type(field, *text);
        }
        ASSERT_TRUE(ui::test::answerAlert(button));
    }
};

}  // namespace

// In full numbers, six stars cover the characters before the last two, so the length stays the
// same: 10 + 6 + 2 = 18 and 7 + 6 + 2 = 15. Shorter input shows at most its first seven characters
// and then six stars with no tail, so "12345678" loses its 8. An empty number stays empty and gets
// no stars.
TEST_F(Settings, IDNumbersAreMaskedWithinTheirOwnLength) {
    struct Case {
        const char* id;
        const char* shown;
    } cases[] = {{"330106198001011234", "3301061980******34"},
                 {"330106800101123", "3301068******23"},
                 {"12345678", "1234567******"},
                 {"123", "123******"},
                 {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(QHMineSettingViewController::maskedIDCard(c.id), c.shown) << c.id;
}

// The cases run in order against one user, and later ones expect what earlier ones stored: qq is
// "1234" until a case changes it, and kik is sent as "" once the third case has cleared it. Moving
// or removing a case changes what the following ones must expect.
TEST_F(Settings, EachEditorChecksSendsItsKeysAndStoresItsField) {
    struct Case {
        ui::IndexPath row;
        std::string button;
        // Left as nullopt for the alerts that offer a choice, where pressing the button is the
        // whole answer.
        std::optional<std::string> text;
        // False where the editor rejects the input itself. A message alert then follows and no
        // request goes out.
        bool sent;
        // The values are text even for numbers such as ue_level, because they are compared with
        // request parameters and read with get<std::string>(), which throws on a JSON number. Only
        // the keys listed are checked, so each case names just those that matter to it.
        Json keys;  // sent besides the user's own parameters
        // `field` picks the entry of the snapshot taken after the case, and `stored` is the value
        // it must have by then. For a rejected input that is the old value.
        std::string field, stored;
    } cases[] = {
        {{1, 1}, "确定", "zx_m-1@a.b", true, {{"kik", "zx_m-1@a.b"}, {"qq", "1234"}, {"ue_level", "1"}}, "kik", "zx_m-1@a.b"},
        {{1, 1}, "确定", "张 三", false, {}, "kik", "zx_m-1@a.b"},
        {{1, 1}, "确定", "", true, {{"kik", ""}, {"qq", "1234"}}, "kik", ""},
        {{1, 2}, "确定", "12345678xy", true, {{"qq", "12345678"}}, "qq", "12345678"},  // a number pad's keys
        {{1, 2}, "确定", "998877", true, {{"qq", "998877"}, {"kik", ""}, {"ue_level", "1"}}, "qq", "998877"},
        {{0, 1}, "确定", "  ", false, {}, "realname", "张三"},
        {{0, 1}, "确定", "李四", true, {{"username", "李四"}, {"qq", "998877"}}, "realname", "李四"},
        {{0, 2}, "男", std::nullopt, true, {{"sex", "2"}, {"kik", ""}}, "sex", "2"},
        {{1, 5}, "高级代理人(5年以上从业经验)", std::nullopt, true, {{"ue_level", "3"}, {"qq", "998877"}}, "ue_level", "3"},
    };
    auto page = open();
    // Of the nine cases only the accepted name 李四 may raise this count. The blank name must not
    // announce anything, nor may edits of other fields.
    int realNameNotices = 0;
    auto observer = core::NotificationCenter::defaultCenter().addObserver(
        "NSNotification_home_setRealName", [&](const core::Notification&) { ++realNameNotices; });
    // Running total of accepted changes. It goes up only in the accepted branch, so a rejected
    // case compares against the total reached before it.
    size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field + " " + c.text.value_or(c.button));
        ASSERT_TRUE(ui::test::tapRow(*page->table, c.row));
        answer(c.button, c.text);
        if (!c.sent) {
            // The editor's alert has been answered by now, so the one open here is the complaint
            // about the input. It has to be closed before the next row can be tapped.
            ASSERT_TRUE(ui::test::topAlert());
            answer("确定");
            EXPECT_EQ(changes(), sent);
        } else {
            ASSERT_TRUE(server.waitForRequests(++sent));
            // Waiting for the message, and not just for the request, makes sure the reply has been
            // handled before the user's fields are read.
            ASSERT_TRUE(waitFor([&] { return hudText(page->view()) == "修改成功"; }));
            const auto request = lastChange();
            EXPECT_EQ(request.param("userid"), "77");
            for (const auto& [key, value] : c.keys.items()) EXPECT_EQ(request.param(key), value.get<std::string>()) << key;
        }
        // The user keeps sex and ue_level as numbers. Turning them into text lets one comparison
        // with `stored` serve every field.
        const Json stored = Json{{"kik", user()->kik}, {"qq", user()->qq}, {"realname", user()->realname},
                                 {"sex", std::to_string(user()->sex)}, {"ue_level", std::to_string(user()->ue_level)}};
        EXPECT_EQ(stored[c.field], c.stored);
        // Accepted cases all wait for the same words, so the clock moves on two seconds between
        // cases. A message left over from this one could end the next wait too early.
        ui::test::advance(2);
    }
    EXPECT_EQ(realNameNotices, 1);
    // The user's own parameter set never took the editors' keys.
    EXPECT_FALSE(user()->mustParameters().contains("kik"));
}

// The new name must reach the user only after the server accepts it. Code 1 in the envelope marks
// the refusal, so the name stays 张三 and the home page is not told of a change.
TEST_F(Settings, ARefusedChangeKeepsTheFieldAndShowsTheMessage) {
    server.on("/modify_my_information", Reply::envelope(1, "微信号已被占用", nullptr));
    auto page = open();
    int notices = 0;
    auto observer = core::NotificationCenter::defaultCenter().addObserver(
        "NSNotification_home_setRealName", [&](const core::Notification&) { ++notices; });
    ui::test::tapRow(*page->table, {0, 1});
    answer("确定", "李四");
    ASSERT_TRUE(waitFor([&] { return hudText(page->view()) == "微信号已被占用"; }));
    EXPECT_EQ(user()->realname, "张三");
    EXPECT_EQ(notices, 0);
}

TEST_F(Settings, OnlyARegionPickThisPageStartedIsSent) {
    auto page = open();
    // Zero means that this page has no region pick under way. The announcement posted below must
    // then be ignored, even though its data is complete.
    user()->addRessLevel = 0;
    const Json pick{{"province", "浙江省"}, {"provinceID", "330000"}, {"city", "宁波市"}, {"cityID", "330200"}};
    core::NotificationCenter::defaultCenter().post("NSNotification_AddRessList_GetCity", pick);
    // Gives a wrongly sent request time to arrive, since a count taken right after the post could
    // miss it.
    ui::test::settle();
    EXPECT_EQ(changes(), 0u);

    ui::test::tapRow(*page->table, {1, 3});
    EXPECT_EQ(std::string(top()->className()), "QHProvinceListViewController");
    // Tapping the region row is what marks the pick as this page's own, and the mark lets the next
    // announcement through.
    EXPECT_EQ(user()->addRessLevel, 1);
    core::NotificationCenter::defaultCenter().post("NSNotification_AddRessList_GetCity", pick);
    // Checked without a wait: the mark is cleared while the announcement is being handled, before
    // the server replies. That is why one tap allows exactly one request.
    EXPECT_EQ(user()->addRessLevel, 0);
    ASSERT_TRUE(server.waitForRequests(1));
    // The page renames the keys of the pick: cityID goes out as citycode and provinceID as
    // procode.
    EXPECT_EQ(lastChange().param("citycode"), "330200");
    EXPECT_EQ(lastChange().param("procode"), "330000");
    ASSERT_TRUE(waitFor([&] { return user()->city == "宁波市"; }));
    // The user stores the city code as a number, although the pick carried it as the text
    // "330200".
    EXPECT_EQ(user()->ue_citycode, 330200);

    // A second announcement (another picker's) is not taken as a new pick.
    core::NotificationCenter::defaultCenter().post("NSNotification_AddRessList_GetCity", pick);
    ui::test::settle();
    EXPECT_EQ(changes(), 1u);
}

TEST_F(Settings, ACompanyChoiceKeepsTheOtherKeysOfTheChosenCompanyRecord) {
    // The older record holds a logo that the server's reply does not mention. It has to survive
    // while c_id and c_name are replaced.
    core::UserDefaults::standard().setObject("Company_ChooseDict", Json{{"c_id", "1"}, {"c_name", "旧公司"}, {"logo", "x.png"}});
    auto page = open();
    int notices = 0;
    auto observer = core::NotificationCenter::defaultCenter().addObserver(
        "NSNotification_home_updateCompanyMessage", [&](const core::Notification&) { ++notices; });
    page->getTheSelectedCompantMessage(Json{{"companyid", 12}, {"companyname", "平安人寿"}});
    // The notice serves as the end mark of the change. The user and the stored record are read
    // only after it has come.
    ASSERT_TRUE(waitFor([&] { return notices == 1; }));
    EXPECT_EQ(lastChange().param("company"), "12");
    EXPECT_EQ(user()->company, "平安人寿");
    // The user keeps the id that was chosen, 12, while the stored record takes the id of the
    // reply, 5.
    EXPECT_EQ(user()->companyid, 12);
    const Json chosen = core::UserDefaults::standard().objectForKey("Company_ChooseDict");
    // The reply's number 5 is stored as the text "5", the form the older record used. A JSON
    // number here would make the comparison fail.
    EXPECT_EQ(chosen, (Json{{"c_id", "5"}, {"c_name", "平安人寿"}, {"logo", "x.png"}}));
}

TEST_F(Settings, AnUploadedAvatarShowsAtOnceAndTheFileStaysOutOfLaterRequests) {
    server.on("/upload_avatar", Reply::envelope(0, "上传成功", nullptr));
    // Any login attempted during this test is refused, so the avatar checked below cannot have
    // come from a fresh login answer.
    server.on("/login", Reply::envelope(1, "no", nullptr));
    auto page = open();
    std::string announced;
    auto observer = core::NotificationCenter::defaultCenter().addObserver(
        "NSNotification_MineSetting_Change_MyAvatar",
        [&](const core::Notification& note) { announced = strValue(note.object, "avatar", ""); });
    const auto path = core::AppHome::tmp() / "tempSelectedImage.png";
    // The stream that writes the picture has a block of its own, which closes and flushes the file
    // before the page is handed its path.
    auto image = render::Image::filled({8, 8}, 1, ui::Color::red());
    { std::ofstream(path, std::ios::binary) << image->encodePNG(); }
    page->imagePickDone(path.string(), image, "tempSelectedImage.png");
    ASSERT_TRUE(waitFor([&] { return page->isChangeAvatar; }));
    // The announcement carries the path of the local file, so listeners can show the picture
    // without fetching it.
    EXPECT_EQ(announced, path.string());
    // Compares the pointers: the page holds the very image it was given, not one decoded again
    // from the file.
    EXPECT_EQ(page->avatarImg, image);
    const auto upload = server.lastRequestTo("/upload_avatar");
    ASSERT_EQ(upload.filesNamed("file").size(), 1u);
    // The upload adds its keys to its own parameters only. Left in the user's shared set, they
    // would go out with every later request built from it.
    EXPECT_FALSE(user()->mustParameters().contains("file"));
    EXPECT_FALSE(user()->mustParameters().contains("imageName"));
}

TEST_F(Settings, PhoneCodeCountdownRunsAMinuteAndSendsNothingWhileItRuns) {
    server.on("/modify_vcode", Reply::envelope(0, "ok", nullptr));
    auto page = open();
    // Opens the phone popup. The test clock moves only by the advance() calls below as far as the
    // countdown is concerned, so the minute is counted out in steps.
    ui::test::tapRow(*page->table, {1, 0});
    auto popup = page->changePhoneView;
    ASSERT_EQ(ui::Popup::current(*page), popup);

    // A number of spaces only counts as missing, so the popup asks for one and sends no request.
    popup->phoneTF->setText("   ");
    popup->getCodeBtnClick();
    ASSERT_TRUE(ui::test::topAlert());
    // The space at the end belongs to the message and has to match.
    EXPECT_EQ(ui::test::topAlert()->message(), "请输入手机号 ");
    answer("确定");

    popup->phoneTF->setText("13900001111");
    popup->getCodeBtnClick();
    popup->getCodeBtnClick();  // while the request runs
    ASSERT_TRUE(waitFor([&] { return popup->codeBtn->currentTitle() == "60s重新获取"; }));
    // Two clicks but one request: the second came before the first was answered and was ignored.
    EXPECT_EQ(server.requestsTo("/modify_vcode").size(), 1u);
    EXPECT_EQ(server.lastRequestTo("/modify_vcode").param("phone"), "13900001111");
    ui::test::advance(1);
    EXPECT_EQ(popup->codeBtn->currentTitle(), "59s重新获取");
    popup->getCodeBtnClick();  // while the countdown runs
    // One second has already passed, so 59 more complete the 60 and the button offers a code
    // again.
    ui::test::advance(59);
    EXPECT_EQ(popup->codeBtn->currentTitle(), "获取验证码");
    EXPECT_EQ(server.requestsTo("/modify_vcode").size(), 1u);

    // Submitting stops a countdown and starts the next one from a full minute.
    popup->getCodeBtnClick();
    ASSERT_TRUE(waitFor([&] { return popup->codeBtn->currentTitle() == "60s重新获取"; }));
    // Leaves the countdown part of the way through, so the reset to 60 checked below cannot be its
    // starting value left untouched.
    ui::test::advance(5);
    popup->codeTF->setText("7");
    popup->submitBtnClick();
    EXPECT_EQ(popup->codeBtn->currentTitle(), "获取验证码");
    EXPECT_EQ(popup->time, 60);
    // The stored number is the one typed. The reply carries only company fields, so it cannot be
    // the source.
    ASSERT_TRUE(waitFor([&] { return user()->phone == "13900001111"; }));
    EXPECT_EQ(lastChange().param("telephone"), "13900001111");
    EXPECT_EQ(lastChange().param("verification"), "7");
}

// Plus signs, brackets, hyphens, spaces and letters must all reach the server as entered. A field
// that filters to digits would turn "a1 b2" into "12" and fail here.
TEST_F(Settings, ThePhoneChangeFieldsTakeAnOrdinaryKeyboardAndSendWhatWasPasted) {
    struct Case {
        const char* phone;
        const char* code;
    } cases[] = {
        {"+852 9123 4567", "1234"},
        {"(010) 8765-4321", "a1 b2"},
    };
    auto page = open();
    size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phone);
        ASSERT_TRUE(ui::test::tapRow(*page->table, {1, 0}));
        // Read again after each tap, so that every case works with the popup now on screen.
        auto popup = page->changePhoneView;
        ASSERT_EQ(ui::Popup::current(*page), popup);
        // The number's field takes the typing as the popup opens, with no click into it.
        ASSERT_TRUE(popup->phoneTF->isFirstResponder());
        // The keys go to the window and not to a named field, so they land in the number field
        // only because it has the focus.
        ASSERT_TRUE(window->sendText(c.phone));
        ASSERT_TRUE(ui::test::paste(popup->codeTF, c.code));
        popup->submitBtnClick();
        ASSERT_TRUE(waitFor([&] { return changes() == sent + 1; }));
        ++sent;
        EXPECT_EQ(lastChange().param("telephone"), c.phone);
        EXPECT_EQ(lastChange().param("verification"), c.code);
        // The two numbers differ, so this wait cannot end on the value the previous case stored.
        ASSERT_TRUE(waitFor([&] { return user()->phone == c.phone; }));
        ui::test::advance(1);
    }
}

// Unlike the text editors, which show a refusal in the page's HUD, the popup reports it in an
// alert. It stays open with the number still filled in, so the user can correct just the code.
TEST_F(Settings, ARefusedPhoneChangeKeepsThePopupOpen) {
    server.on("/modify_my_information", Reply::envelope(1, "验证码错误", nullptr));
    auto page = open();
    ui::test::tapRow(*page->table, {1, 0});
    auto popup = page->changePhoneView;
    popup->phoneTF->setText("13900001111");
    popup->codeTF->setText("1");
    popup->submitBtnClick();
    ASSERT_TRUE(waitFor([] { return ui::test::topAlert() != nullptr; }));
    EXPECT_EQ(ui::test::topAlert()->message(), "验证码错误");
    EXPECT_EQ(ui::Popup::current(*page), popup);
    EXPECT_EQ(user()->phone, "13800138000");
    EXPECT_EQ(popup->phoneTF->text(), "13900001111");
}

TEST_F(Settings, AccountPageShowsAndVerifiesTheNumberItWasGiven) {
    auto page = std::make_shared<QHAccountAndSafeViewController>();
    show(page);
    // With no number passed in, the page falls back to the logged-in user's phone.
    EXPECT_EQ(page->shownPhone(), "13800138000");
    // A value passed to the screen wins over the user's own number. The rows are reloaded to pick
    // it up, and the verify page must receive this number too.
    page->setScreenValue("phone", "13711112222");
    page->table->reloadData();
    ui::test::tapRow(*page->table, {0, 3});
    auto verify = std::dynamic_pointer_cast<QHEditVerifyViewController>(top());
    ASSERT_TRUE(verify);
    EXPECT_EQ(verify->phoneString, "13711112222");
    EXPECT_TRUE(verify->isAccountSafe);
}

// Logout removes the user, the password and the push alias but keeps the account name, so the name
// is still there for the next login.
TEST_F(Settings, LogoutLeavesNoUserPasswordOrAlias) {
    core::UserDefaults::standard().setObject("account", "13800138000");
    // The password is filed under the account name, so the check after the logout has to read with
    // the same service and account to prove it is gone.
    ASSERT_TRUE(core::Keychain::shared().store(QHLoginViewController::kKeychainService, "13800138000", "pw"));
    services::PushService::shared().bindAlias("helper77");
    auto page = std::make_shared<QHSystemSettingViewController>();
    show(page);

    ui::test::tapRow(*page->table, {1, 1});
    // Cancelling comes first, to show that opening the sheet alone does not log the user out.
    ASSERT_TRUE(ui::test::answerSheet("取消"));
    EXPECT_TRUE(user()->isLogin());

    ui::test::tapRow(*page->table, {1, 1});
    ASSERT_TRUE(ui::test::answerSheet("退出登录"));
    EXPECT_FALSE(delegate->globalModel->isLogin());
    EXPECT_FALSE(core::Keychain::shared().read(QHLoginViewController::kKeychainService, "13800138000"));
    // The alias was bound through shared() and is read back through instance(), so the check
    // relies on both reaching the same service.
    EXPECT_FALSE(services::LinuxPushService::instance().alias());
    EXPECT_EQ(core::UserDefaults::standard().stringForKey("account"), "13800138000");
    // The cast gives both sides the same pointer type. The root must be the existing tab bar
    // itself, not a new one.
    EXPECT_EQ(delegate->window->rootViewController(), std::static_pointer_cast<ui::ViewController>(delegate->tabBar));
}

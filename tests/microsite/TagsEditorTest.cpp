// The insurance tags editor against a loopback server: the lines of boxes, the add checks in
// their order (ordinary and certified limits, length in UTF-16 units, blank text), equal tags,
// saving, and a load that failed.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "microsite/MicrositeFixture.h"
#include "microsite/QHEditTagViewController.h"
#include "platform/ui/ProgressHUD.h"
#include "microsite/QHVemoManageCell.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

using tallyo::test::MicrositeFixture;
using tallyo::test::Reply;

// Checks the layout as a plain function from texts to frames, with no page or server. Frames come
// back in the order of the tags, so an index into the result is the index of the tag.
TEST(TagLayout, FiveALineAndWideTagsAlone) {
    const double width = ui::Screen::size().width;
    // Reduces the frames to their y values, which show at a glance which tags share a line.
    auto ys = [](const std::vector<ui::Rect>& frames) {
        std::vector<double> values;
        for (const auto& frame : frames) values.push_back(frame.y);
        return values;
    };
    auto six = QHEditTagViewController::layoutTags({"甲", "乙", "丙", "丁", "戊", "己"}, width, width);
    // A box is 30 high and lines lie 15 apart, so the second line starts at 30 + 15 = 45 and a
    // third at 90.
    EXPECT_EQ(ys(six), (std::vector<double>{0, 0, 0, 0, 0, 45}));
    EXPECT_DOUBLE_EQ(six[0].x, 10);
    // Each box starts 15 after the end of the one before it, and a new line starts again at 10.
    EXPECT_DOUBLE_EQ(six[1].x, 10 + six[0].width + 15);
    EXPECT_DOUBLE_EQ(six[5].x, 10);
    EXPECT_DOUBLE_EQ(six[0].height, 30);

    const std::string wide(60, 'W');
    // Three short tags would share one line, so the breaks at 45 and 90 come from the wide tag
    // alone: it starts a new line, and the tag after it does too.
    auto mixed = QHEditTagViewController::layoutTags({"重疾", wide, "理财"}, width, width);
    EXPECT_EQ(ys(mixed), (std::vector<double>{0, 45, 90})) << "a tag wider than the screen has its own line";
    // Confirms that sixty letters really are wider than the screen, which the line check above
    // depends on.
    EXPECT_GT(mixed[1].width, width);
    EXPECT_TRUE(QHEditTagViewController::layoutTags({}, width, width).empty());
}

class TagsEditor : public MicrositeFixture {
protected:
    void SetUp() override {
        MicrositeFixture::SetUp();
        core::RunLoop::main().useVirtualClock();
        standIn("QHTallyoActivateViewController");
        // Saving succeeds in each test here; the tests differ in what is sent and in when the page
        // leaves.
        server.on("/addInsureTags", Reply::envelope(0, "保存成功", nullptr));
    }

    // Logs in first, since the number of tags allowed depends on the agent level, then pushes the
    // editor over a plain page so that finishing has a page to go back to. It returns only after
    // the load, so it does not suit a test whose load fails.
    std::shared_ptr<QHEditTagViewController> open(const Json& tags, int64_t agentLevel = 1) {
        logIn(agentLevel);
        server.on("/getInsureTags", Reply::envelope(0, "ok", tags));
        show(std::make_shared<ui::ViewController>());
        auto editor = std::make_shared<QHEditTagViewController>();
        nav->pushViewController(editor, false);
        EXPECT_TRUE(waitFor([&] { return editor->loaded(); }));
        ui::test::settle();
        return editor;
    }

    // Sets the text and taps the add button. The result says whether the button could be tapped,
    // not whether the tag was accepted; callers look at the alert or at tagArray for that.
    bool add(QHEditTagViewController& editor, const std::string& text) {
        editor.tagTF->setText(text);
        bool tapped = ui::test::tapText("添加标签");
        ui::test::settle();
        return tapped;
    }
};

// Each case opens a fresh editor with some tags loaded and adds one text. The first case shows the
// order of the checks: with three tags and an empty field the limit is reported, not the missing
// text.
TEST_F(TagsEditor, AddChecksInTheirOrder) {
    struct Case {
        const char* what;
        // Level 0 is the ordinary user with a limit of 3 tags; levels 1 and 2 are certified and
        // may have 5.
        int64_t agentLevel;
        // Empty lists are written Json::array(), because empty braces would make a JSON null.
        Json loaded;
        // One of these Chinese characters is one UTF-16 unit, while the emoji is a pair. Five
        // emoji make 10 units and pass; six make 12 and are refused although they are only six
        // characters.
        std::string text;
        const char* alert;  // nullptr: the tag is added
    } cases[] = {
        {"ordinary at 3, even with no text", 0, {"a", "b", "c"}, "", "已达普通用户添加上限,升级认证获取更多权限"},
        {"ordinary at 2", 0, {"a", "b"}, "少儿", nullptr},
        {"certified at 5", 1, {"a", "b", "c", "d", "e"}, "新", "最多只能添加5个标签"},
        {"certified at 4", 2, {"a", "b", "c", "d"}, "新", nullptr},
        {"ten characters", 1, Json::array(), "一二三四五六七八九十", nullptr},
        {"eleven characters", 1, Json::array(), "一二三四五六七八九十一", "标签不能超过10个汉字"},
        {"five emoji are ten units", 1, Json::array(), "😀😀😀😀😀", nullptr},
        {"six emoji are twelve", 1, Json::array(), "😀😀😀😀😀😀", "标签不能超过10个汉字"},
        {"spaces only", 1, Json::array(), "   ", "请输入标签"},
        {"empty", 1, Json::array(), "", "请输入标签"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto editor = open(c.loaded, c.agentLevel);
        ASSERT_TRUE(add(*editor, c.text));
        auto alert = ui::test::topAlert();
        if (c.alert) {
            ASSERT_TRUE(alert);
            EXPECT_EQ(alert->title(), "提示");
            EXPECT_EQ(alert->message(), c.alert);
            EXPECT_EQ(editor->tagArray.size(), c.loaded.size());
            // The ordinary user's alert offers an upgrade beside 取消, so it is answered with 取消 to
            // stay on this page; the other alerts have 确定.
            ui::test::answerAlert(c.agentLevel == 0 ? "取消" : "确定");
            ui::test::settle();
        } else {
            EXPECT_FALSE(alert);
            ASSERT_EQ(editor->tagArray.size(), c.loaded.size() + 1);
            EXPECT_EQ(editor->tagArray.back(), c.text);
            // A box shows its tag after two spaces, so lookups of a box by its text must include
            // them.
            EXPECT_TRUE(ui::test::findByText("  " + c.text));
            EXPECT_EQ(editor->tagTF->text(), "");
        }
    }
}

TEST_F(TagsEditor, UpgradeOfferOpensTheCertificationPage) {
    // Three tags at level 0 are already at the limit, so a fourth brings up the upgrade offer.
    auto editor = open({"a", "b", "c"}, 0);
    ASSERT_TRUE(add(*editor, "d"));
    ASSERT_TRUE(ui::test::answerAlert("升级认证"));
    ui::test::advance(0.4);
    ui::test::settle();
    EXPECT_EQ(topName(), "QHTallyoActivateViewController");
}

TEST_F(TagsEditor, EqualTagsGoTogetherAndTheWholeListIsSaved) {
    auto editor = open({"重疾", "理财"});
    // Loading also stores the list in the user defaults, under a key that ends in the user's id,
    // 77.
    EXPECT_EQ(core::UserDefaults::standard().arrayForKey("myInsureTags_77"), (Json{"重疾", "理财"}));
    add(*editor, "少儿");
    add(*editor, "少儿");
    EXPECT_EQ(editor->tagArray, (std::vector<std::string>{"重疾", "理财", "少儿", "少儿"}));
    // The delete mark of one of the two equal boxes removes both.
    auto box = ui::test::findByText("  少儿");
    ASSERT_TRUE(box && !box->subviews().empty());
    // The delete mark is the box's last subview; a subview added after it would make this tap hit
    // something else.
    ASSERT_TRUE(ui::test::tap(box->subviews().back()));
    EXPECT_EQ(editor->tagArray, (std::vector<std::string>{"重疾", "理财"}));
    // Tags added since the load are also kept in newTagArray, so a deletion has to clear them from
    // both arrays.
    EXPECT_TRUE(editor->newTagArray.empty());

    add(*editor, "养老");
    ASSERT_TRUE(ui::test::tapText("完成"));
    ASSERT_TRUE(waitForRequests("/addInsureTags", 1));
    settle(0.2);
    const auto saved = server.requestsTo("/addInsureTags")[0];
    // The save sends the loaded and the added tags together, in list order, so the server receives
    // the complete new list and not a difference.
    EXPECT_EQ(saved.param("tags"), R"(["重疾","理财","养老"])");
    EXPECT_EQ(saved.param("userid"), "77");
    EXPECT_EQ(saved.param("password"), "pw-hash");
    EXPECT_FALSE(saved.param("ver")) << "only the three keys";
    EXPECT_TRUE(ui::test::findByText("添加保险标签成功"));
    // The stored copy follows the save, and the manage cell's text shows the same tags joined by
    // slashes.
    EXPECT_EQ(core::UserDefaults::standard().arrayForKey("myInsureTags_77"), (Json{"重疾", "理财", "养老"}));
    EXPECT_EQ(QHVemoManageCell::tagsText(), "重疾/理财/养老");
    // After adding, the page stays while its success notice shows and has left once 1.1 seconds
    // have passed.
    EXPECT_EQ(topName(), "QHEditTagViewController");
    ui::test::advance(1.1);
    ui::test::settle();
    EXPECT_NE(topName(), "QHEditTagViewController");
}

// A failed load leaves the editor without the server's list, so saving now would overwrite tags it
// has not seen. Finishing therefore sends no save: it leaves if nothing was added, and otherwise
// loads again and merges.
TEST_F(TagsEditor, AfterAFailedLoadFinishLeavesOnlyWithNothingAddedAndElseReadsTheListAgainKeepingTheAdded) {
    struct Case {
        const char* what;
        std::vector<std::string> added;
        bool leaves;
        std::vector<std::string> after;  // once the list was read again
    } cases[] = {
        {"nothing added: it leaves", {}, true, {}},
        {"tags added: it says so, stays and reads the list again", {"新标签", "重疾"}, false, {"重疾", "理财", "新标签"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Requests add up over the cases, so the later counts are measured from this one.
        const size_t reads = server.requestsTo("/getInsureTags").size();
        server.on("/getInsureTags", Reply::envelope(1, "查询失败", nullptr));
        show(std::make_shared<ui::ViewController>());
        // Pushed by hand, because open() waits for loaded(), which stays false here.
        auto editor = std::make_shared<QHEditTagViewController>();
        nav->pushViewController(editor, false);
        ASSERT_TRUE(waitForRequests("/getInsureTags", reads + 1));
        settle(0.3);
        EXPECT_TRUE(ui::test::findByText("查询失败"));
        EXPECT_FALSE(editor->loaded());
        // Moves past the failure notice, since exactly one notice is expected on the window
        // further down.
        ui::test::advance(2.5);
        for (const auto& tag : c.added) add(*editor, tag);
        EXPECT_EQ(editor->tagArray, c.added);
        // The second read starts with the tap on 完成, so its answer has to be scripted before that.
        server.on("/getInsureTags", Reply::envelope(0, "ok", Json{"重疾", "理财"}));
        ASSERT_TRUE(ui::test::tapText("完成"));
        ui::test::settle();
        EXPECT_TRUE(server.requestsTo("/addInsureTags").empty()) << "the server's own list is not replaced";
        if (c.leaves) {
            EXPECT_NE(topName(), "QHEditTagViewController");
            EXPECT_EQ(server.requestsTo("/getInsureTags").size(), reads + 1);
        } else {
            EXPECT_EQ(topName(), "QHEditTagViewController");
            auto notices = ui::ProgressHUD::allForView(editor->view()->window());
            ASSERT_EQ(notices.size(), 1u);
            EXPECT_EQ(notices[0]->detailsLabelText(), QHEditTagViewController::kUnreadTagsNotice);
            EXPECT_FALSE(notices[0]->isUserInteractionEnabled()) << "clicks pass to the form";
            ASSERT_TRUE(waitFor([&] { return editor->loaded(); }));
            EXPECT_EQ(server.requestsTo("/getInsureTags").size(), reads + 2);
            // The server's tags come first and the added ones follow. The added 重疾 is already in
            // the server's list, so it is not repeated and three tags remain.
            EXPECT_EQ(editor->tagArray, c.after);
            EXPECT_EQ(core::UserDefaults::standard().arrayForKey("myInsureTags_77"), (Json{"重疾", "理财"}))
                << "the mirror holds the saved tags alone";
            ui::test::advance(2.5);
        }
        // Takes down this case's page and window before the next case shows its own.
        nav.reset();
        window.reset();
    }
}

// With nothing added there is no success notice to wait for, so the page leaves at once. The save
// is still sent, here with the one tag that is left.
TEST_F(TagsEditor, RemovingOnlyLeavesAtOnceAndStillSaves) {
    auto editor = open({"重疾", "理财"});
    auto box = ui::test::findByText("  理财");
    ASSERT_TRUE(box);
    ASSERT_TRUE(ui::test::tap(box->subviews().back()));
    ASSERT_TRUE(ui::test::tapText("完成"));
    ui::test::settle();
    EXPECT_NE(topName(), "QHEditTagViewController");
    ASSERT_TRUE(waitForRequests("/addInsureTags", 1));
    EXPECT_EQ(server.requestsTo("/addInsureTags")[0].param("tags"), R"(["重疾"])");
}

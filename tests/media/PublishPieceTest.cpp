// Publishing a piece against a loopback server: the text limits and the counter of a long paste, and picture batches that fail,
// come back empty, miscounted or past three, then a deletion and the submission.
#include <gtest/gtest.h>

#include "foundation/JsonData.h"
#include "media/QHIssuePieceViewController.h"
#include "platform/render/Image.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TextView.h"
#include "media/MediaTestSupport.h"

using tallyo::test::Reply;

namespace {

// Puts the page on the navigation stack for each test, with a user logged in and a server of its
// own to answer it. The helpers make pictures and matching upload records, and upload() returns
// once a batch has been dealt with, so a test can check the page's lists straight after it.
class PublishPiece : public ::testing::Test, public media_test::Fixture {
protected:
    void SetUp() override {
        logIn();
        // The page needs a controller underneath to go back to: the batch test ends by checking
        // that the page has left the top of the stack.
        nav->pushViewController(std::make_shared<ui::ViewController>(), false);
        page = push(std::make_shared<QHIssuePieceViewController>());
    }
    void TearDown() override { ui::test::screenshotIfFailed(HasFailure(), "publish-piece"); }

    std::vector<ui::ImagePtr> pictures(int count) {
        std::vector<ui::ImagePtr> list;
        for (int i = 0; i < count; ++i) list.push_back(render::Image::named("icon-120"));
        return list;
    }
    // The number runs on across calls within a test, so no two records share an address. That lets
    // the deletion check tell which record moved.
    Json records(int count) {
        Json list = Json::array();
        for (int i = 0; i < count; ++i) list.push_back({{"url", "http://127.0.0.1:9/p" + std::to_string(++uploaded_) + ".jpg"}});
        return list;
    }
    // Sends a batch and waits for its answer.
    void upload(int count, Reply reply) {
        server.on("/ufiles", std::move(reply));
        // The server's log keeps the earlier batches, so the new request is recognised by growth,
        // not by a fixed count.
        const size_t before = server.requestsTo("/ufiles").size();
        page->upLoadImages(pictures(count));
        // The request alone would be seen before its answer is handled, hence the wait for the
        // button as well. A failed ASSERT here leaves only this helper; the test itself goes on.
        ASSERT_TRUE(waitUntil([&] { return server.requestsTo("/ufiles").size() > before && page->addBtn->isEnabled(); }));
        ui::test::settle();
    }
    // Gives an empty string when no alert is up, so a missing alert fails the comparison instead
    // of being dereferenced.
    std::string alertText() {
        auto alert = ui::test::topAlert();
        return alert ? alert->message() : std::string();
    }

    std::shared_ptr<QHIssuePieceViewController> page;
    int uploaded_ = 0;
};

TEST_F(PublishPiece, TextLimits) {
    struct Case {
        std::string text;
        const char* alert;  // nullptr: sent
    };
    // In UTF-8 this character takes three bytes, so the accepted text300 is 900 bytes long: the
    // limit counts characters. text301 starts with one character and gets the other 300 appended
    // below.
    std::string text300, text301 = "段";
    for (int i = 0; i < 300; ++i) text300 += "段";
    text301 += text300;
    const Case cases[] = {
        {"", "内容不能为空"},
        {"    ", "内容不能为空"},
        {text301, "内容不能超过300字"},
        {"  有空格的段子  ", nullptr},
        {text300, nullptr},
    };
    // Code 1, not 0: the batch test shows the page leaving after a code 0, while these cases go on
    // using one page.
    server.on("/api/jokes/add", Reply::envelope(1, "审核中,请稍后", Json::array()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.size());
        const size_t sent = server.requestsTo("/api/jokes/add").size();
        page->contentTextView->setText(c.text);
        page->commitBtnClick();
        if (c.alert) {
            EXPECT_EQ(alertText(), c.alert);
            ui::test::answerAlert("确定");
            // Gives a request sent by mistake time to arrive before the count is compared.
            run(0.1);
            EXPECT_EQ(server.requestsTo("/api/jokes/add").size(), sent);
        } else {
            ASSERT_TRUE(waitUntil([&] { return server.requestsTo("/api/jokes/add").size() == sent + 1; }));
            // The text goes out as typed, its outer spaces included, although spaces alone count
            // as empty.
            EXPECT_EQ(server.lastRequestTo("/api/jokes/add").param("jok_content"), c.text);
            EXPECT_FALSE(server.lastRequestTo("/api/jokes/add").param("jok_pic")) << "no pictures, no jok_pic";
            ASSERT_TRUE(waitUntil([&] { return page->commitBtn->isEnabled(); }));
        }
    }
    // The return key never adds a line break.
    EXPECT_FALSE(page->shouldChangeText(*page->contentTextView, {0, 0}, "\n"));
}

TEST_F(PublishPiece, TheCounterShowsItsWholeTextBelowTheTextHoweverLongThePaste) {
    auto& view = *page->contentTextView;
    ASSERT_TRUE(view.becomeFirstResponder());
    const double right = page->numLbl->frame().maxX();
    struct Case {
        size_t length;
        const char* shown;
    } cases[] = {{1, "(1/300)"}, {301, "(301/300)"}, {ui::kMaxInsertedUnits, "(131072/300)"}, {0, "(0/300)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        view.selectAll();
        // With everything selected, the insertion replaces the old text, so the count is c.length
        // and not a running sum.
        c.length ? view.insertText(std::string(c.length, 'a')) : view.deleteBackward();
        EXPECT_EQ(page->numLbl->text(), c.shown);
        const ui::Rect frame = page->numLbl->frame();
        const ui::Size fits = page->numLbl->sizeThatFits({1e6, 1e6});
        EXPECT_LE(fits.width, frame.width) << "not cut short";
        EXPECT_LE(fits.height, frame.height) << "its line is within its frame";
        EXPECT_GE(frame.y, view.frame().maxY()) << "below the text, never over its last line";
        EXPECT_DOUBLE_EQ(frame.maxX(), right) << "it keeps to the right edge";
    }
}

// A batch joins whole or not at all, so each picture keeps its own upload record.
TEST_F(PublishPiece, PictureBatchesStayAligned) {
    struct Refused {
        const char* what;
        int pictures;
        Reply answer;
        const char* said;
    };
    // A refusal shows the server's own message. The other two answers carry code 0 but too few
    // records, so the page uses its own wording.
    const Refused refused[] = {
        {"refused", 1, Reply::envelope(1, "上传失败", nullptr), "上传失败"},
        {"an answer without data", 1, Reply::envelope(0, "", nullptr), "图片上传失败"},
        {"one record for two pictures", 2, Reply::envelope(0, "", records(1)), "图片上传失败"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        upload(c.pictures, c.answer);
        EXPECT_TRUE(page->photos.empty()) << "nothing joins";
        EXPECT_TRUE(ui::test::findByText(c.said));
        EXPECT_FALSE(ui::test::findByText("正在上传图片")) << "no HUD stays up";
        // The next case may expect the same words, so time moves on lest an old notice satisfy it.
        ui::test::advance(2.5);
        ui::test::settle();
    }

    upload(2, Reply::envelope(0, "", records(2)));
    ASSERT_EQ(page->photos.size(), 2u);
    ASSERT_EQ(page->photosArray.size(), 2u);
    const auto& files = server.lastRequestTo("/ufiles").filesNamed("file[]");
    EXPECT_EQ(files.size(), 2u);
    // Two and two make four, so the batch is refused whole though one place is free. It is still
    // sent: upload() waits for a new request.
    upload(2, Reply::envelope(0, "", records(2)));
    EXPECT_EQ(alertText(), "多于3张");
    ui::test::answerAlert("确定");
    EXPECT_EQ(page->photos.size(), 2u);
    EXPECT_EQ(page->photosArray.size(), 2u);
    upload(1, Reply::envelope(0, "", records(1)));
    EXPECT_EQ(page->photos.size(), 3u);
    EXPECT_TRUE(page->addBtn->isHidden()) << "three pictures: no more";

    const std::string third = page->photosArray[2]["url"];
    page->deleteBtnClick(0);
    ASSERT_EQ(page->photos.size(), 2u);
    ASSERT_EQ(page->photosArray.size(), 2u);
    EXPECT_FALSE(page->addBtn->isHidden());
    // Removing index 0 moves the third record to index 1; had the last one gone instead, its
    // address would be missing here.
    EXPECT_EQ(page->photosArray[1]["url"], third);
    page->deleteBtnClick(5);  // past the end: nothing
    EXPECT_EQ(page->photos.size(), 2u);

    server.on("/api/jokes/add", Reply::envelope(0, "发布成功", Json::array()));
    page->contentTextView->setText("带图的段子");
    page->commitBtnClick();
    ASSERT_TRUE(waitUntil([&] { return !server.requestsTo("/api/jokes/add").empty(); }));
    JsonData sent(*server.lastRequestTo("/api/jokes/add").param("jok_pic"));
    ASSERT_TRUE(sent.valid());
    // Comparing parsed values keeps the check independent of spacing in the sent text.
    EXPECT_EQ(*sent.node(), page->photosArray);
    ASSERT_TRUE(waitUntil([&] { return ui::test::findByText("发布成功") != nullptr; }));
    ui::test::advance(1.1);
    ui::test::settle();
    EXPECT_NE(nav->topViewController(), page) << "the page goes back after a second";
}

TEST_F(PublishPiece, DeletingEveryPictureLeavesAnEmptyList) {
    upload(1, Reply::envelope(0, "", records(1)));
    page->deleteBtnClick(0);
    // Deleting rewrites the field at once, without a commit. It becomes the text of an empty list,
    // whereas a page that never had pictures sends no jok_pic.
    EXPECT_EQ(page->dictionary["jok_pic"], "[]");
    EXPECT_TRUE(page->photos.empty());
}

}  // namespace

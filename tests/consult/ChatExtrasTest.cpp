// The chat's extra panels and plan card, and the common replies against a loopback server: a
// refused delete bringing its row back among the rows it left, the 225-unit limit over typing
// and pastes, saved templates replacing or leading the list, and a tap handed to the delegate.
#include <algorithm>
#include <map>
#include <set>

#include "consult/QHChatBubbleFactory.h"
#include "consult/QHChatMoreView.h"
#include "consult/QHCommonReplyViewController.h"
#include "ConsultScreenTest.h"
#include "platform/ui/TextInput.h"
#include "platform/render/Image.h"
#include "platform/render/ImageCodecs.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/test/Lists.h"
#include "support/EncodedJpeg.h"
#include "support/ScanFloodJpeg.h"

using namespace consult_test;

namespace {

TEST(ChatExtras, PanelsHandTheirTapsToTheDelegate) {
    struct Owner : QHChatMoreViewDelegate, QHClientChatMoreViewDelegate {
        std::vector<std::string> heard;
        void addPicture() override { heard.push_back("picture"); }
        void addPlan() override { heard.push_back("plan"); }
        void addAnswerModel() override { heard.push_back("reply"); }
    };
    auto owner = std::make_shared<Owner>();
    auto more = QHChatMoreView::make({0, 0, 375, 80});
    more->delegate = std::static_pointer_cast<QHChatMoreViewDelegate>(owner);
    more->pictureBtn->sendActions(ui::TouchUpInside);
    more->planBtn->sendActions(ui::TouchUpInside);
    auto client = QHClientChatMoreView::make({0, 0, 375, 80});
    client->replyBtn->sendActions(ui::TouchUpInside);  // nobody listens yet
    client->delegate = std::static_pointer_cast<QHClientChatMoreViewDelegate>(owner);
    client->planBtn->sendActions(ui::TouchUpInside);
    client->replyBtn->sendActions(ui::TouchUpInside);
    EXPECT_EQ(owner->heard, (std::vector<std::string>{"picture", "plan", "plan", "reply"}));
    EXPECT_EQ(more->planBtn->frame().x, 85);
}

TEST(ChatExtras, PlanCardCaptionAndHeight) {
    struct Case {
        Json plan;
        const char* caption;
        bool listed;
    } cases[] = {
        {{{"url", "http://p"}, {"price", 2}, {"clauses", "交强险,商业险"}}, "\"这是为您量身定制的车险报价\"", true},
        {{{"url", "http://p"}, {"clauses", "重疾"}}, "\"这是为您量身定制的计划书\"", true},
        {{{"url", "http://p"}, {"clauses", ""}}, "\"这是为您量身定制的计划书\"", false},
        {{{"clauses", "重疾,医疗"}}, "\"这是为您量身定制的计划书\"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plan.dump());
        auto card = QHConsultPlanView::make({0, 0, 300, 100});
        card->dictionary = c.plan;
        card->updateData();
        EXPECT_EQ(card->txtLabel->text(), c.caption);
        const double height = QHConsultPlanView::viewForHeight(c.plan);
        if (!c.plan.contains("url")) {
            EXPECT_EQ(height, 0);
        } else if (!c.listed) {
            EXPECT_EQ(height, 42);
        } else {
            EXPECT_DOUBLE_EQ(height, 42 + card->titleLabel->frame().height + 10);
        }
        EXPECT_DOUBLE_EQ(card->bgView->frame().height, height);
    }
}

// A chat picture's bubble takes the picture's size from its header, never from decoding it on
// the main thread (the tests fail a case that does): a small JPEG of thousands of scans would
// hold the window for seconds.
class ChatPictures : public ConsultScreenTest {};

TEST_F(ChatPictures, SizesComeFromThePictureHeader) {
    const std::string jpeg = render::Image::filled({30, 20}, 1, ui::Color::black())->encodeJPEG(0.8);
    auto png = [](double width, double height) {
        return Reply::text(render::Image::filled({width, height}, 1, ui::Color::black())->encodePNG(), "image/png");
    };
    // A PNG declaring a side no bitmap may have: a pixel wide and 16,000,000 high.
    std::string thin = render::Image::filled({4, 4}, 1, ui::Color::black())->encodePNG();
    thin.replace(16, 8, std::string("\0\0\0\x01\x00\xF4\x24\x00", 8));
    struct Case {
        const char* name;
        Reply reply;
        std::optional<ui::Size> size;
        double shownRatio = 0;  // height over width of the bubble's picture; 0: the picture's own
    } cases[] = {
        {"PNG", png(300, 200), ui::Size{300, 200}},
        {"JPEG", Reply::text(jpeg, "image/jpeg"), ui::Size{30, 20}},
        {"a progressive JPEG of 10,000 scans", Reply::text(tallyo::test::scanFloodJpeg(4000, 3000, 9999), "image/jpeg"),
         ui::Size{4000, 3000}},
        {"an arithmetic-coded JPEG", Reply::text(tallyo::test::encodedJpeg(64, 48, {.arithmetic = true}), "image/jpeg"),
         std::nullopt},
        {"a side no bitmap may have", Reply::text(thin, "image/png"), std::nullopt},
        // Shapes no screen shows: the bubble keeps to at most three times as high as wide, or
        // as wide as high.
        {"a picture a pixel wide", png(1, 3000), ui::Size{1, 3000}, 3},
        {"a picture a pixel high", png(3000, 1), ui::Size{3000, 1}, 1.0 / 3},
        {"no picture", Reply::text("<html>gone</html>", "text/html"), std::nullopt},
        {"not found", Reply::withStatus(404), std::nullopt},
    };
    // A view has shown a picture, so the loader decodes what views wait for: a measure still
    // decodes nothing.
    server.on("/shown.png", png(8, 8));
    bool shown = false;
    net::CancelToken showing = ui::loadRemoteImage(server.url("shown.png"), [&](render::ImagePtr) { shown = true; });
    until([&] { return shown; });
    const uint64_t decodes = render::codecs::decodesStarted();
    int index = 0;
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = "/chat-picture-" + std::to_string(index++);
        server.on(path, c.reply);
        const std::string url = server.url(path);
        std::optional<bool> found;
        net::CancelToken measuring = QHChatImageCell::measurePicture(url, [&](bool result) { found = result; });
        until([&] { return found.has_value(); });
        EXPECT_EQ(*found, c.size.has_value());
        const std::optional<ui::Size> size = QHChatImageCell::pictureSize(url);
        ASSERT_EQ(size.has_value(), c.size.has_value());
        if (!size) continue;
        EXPECT_EQ(size->width, c.size->width);
        EXPECT_EQ(size->height, c.size->height);
        EXPECT_FALSE(QHChatImageCell::needsMeasuring(url));
        const ui::Size view = QHChatImageCell::viewSize(url);
        EXPECT_DOUBLE_EQ(view.height, view.width * (c.shownRatio > 0 ? c.shownRatio : c.size->height / c.size->width));
    }
    EXPECT_EQ(render::codecs::decodesStarted(), decodes) << "a measure decodes no picture";
}

// A picture that cannot be had shows the app's picture tile in its bubble, as the other lists
// do, never an empty white bubble; one that comes takes the tile's place.
TEST_F(ChatPictures, APictureThatCannotBeHadShowsTheTile) {
    const auto tile = render::Image::named("common_default");
    ASSERT_TRUE(tile);
    struct Case {
        const char* name;
        Reply reply;
        bool drawn;
    } cases[] = {
        {"a PNG", Reply::text(render::Image::filled({40, 30}, 1, ui::Color::black())->encodePNG(), "image/png"), true},
        {"not found", Reply::withStatus(404), false},
        {"no picture", Reply::text("<html>gone</html>", "text/html"), false},
    };
    int index = 0;
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = "/bubble-picture-" + std::to_string(index++);
        server.on(path, c.reply);
        const std::string url = server.url(path);
        auto cell = std::make_shared<QHChatImageCell>(ui::TableViewCellStyle::Default, "QHChatImageCell");
        cell->dict = {{"imageUrl", url}};
        cell->updateData();
        EXPECT_EQ(cell->imageView->image(), tile) << "while it loads";
        // The same picture asked for again is answered once the bubble's own load has been.
        std::optional<bool> had;
        net::CancelToken again = ui::loadRemoteImage(url, [&](render::ImagePtr image) { had = image != nullptr; });
        until([&] { return had.has_value() && (!*had || cell->imageView->image() != tile); });
        EXPECT_EQ(*had, c.drawn);
        EXPECT_EQ(cell->imageView->image() != tile, c.drawn);
    }
}

class CommonReplies : public ConsultScreenTest {
protected:
    std::shared_ptr<QHCommonReplyViewController> open(const Json& list) {
        logIn();
        server.on("/commonreply?action=list", Reply::json({{"code", 0}, {"data", list}}));
        auto page = std::make_shared<QHCommonReplyViewController>();
        show(page);
        until([&] { return page->firstLoadAnswered(); });
        return page;
    }
    static Json replies() {
        return Json::array({{{"id", 1}, {"content", "一"}}, {{"id", "2"}, {"content", "二"}}, {{"id", 3}, {"content", "三"}}});
    }
    static std::vector<std::string> contents(const QHCommonReplyViewController& page) {
        std::vector<std::string> out;
        for (const auto& record : page.items()) out.push_back(record.value("content", ""));
        return out;
    }
};

// Templates swiped away at once, their answers held and let go in a chosen order, maybe a
// template saved meanwhile: a refused one comes back among the rows it stood between.
TEST_F(CommonReplies, RefusedDeletesComeBackAmongTheRowsTheyLeft) {
    struct Answer {
        const char* content;
        bool accepted;
    };
    struct Case {
        const char* what;
        std::vector<const char*> deleted;  // swiped away in this order
        Json saved;                        // saved after the swipes (null: nothing)
        // Let go in this order; an accepted answer comes last (nothing shows when it came).
        std::vector<Answer> answers;
        std::vector<std::string> shows;
    } cases[] = {
        {"one refused: where it stood", {"二"}, nullptr, {{"二", false}}, {"一", "二", "三"}},
        {"two refused, answered in the order they went", {"二", "三"}, nullptr, {{"二", false}, {"三", false}},
         {"一", "二", "三"}},
        {"two refused, answered the other way round", {"二", "三"}, nullptr, {{"三", false}, {"二", false}},
         {"一", "二", "三"}},
        {"a template saved meanwhile", {"三"}, {{"id", 9}, {"content", "新"}}, {{"三", false}},
         {"新", "一", "二", "三"}},
        {"refused, and the row before it accepted", {"一", "二"}, nullptr, {{"二", false}, {"一", true}},
         {"二", "三"}},
        {"the template itself saved meanwhile, then refused: where it stood, as saved", {"二"},
         {{"id", 2}, {"content", "改过的二"}}, {{"二", false}}, {"一", "改过的二", "三"}},
        {"the template itself saved meanwhile, then deleted: gone", {"二"}, {{"id", 2}, {"content", "改过的二"}},
         {{"二", true}}, {"一", "三"}},
    };
    const std::map<std::string, std::string> ids = {{"一", "1"}, {"二", "2"}, {"三", "3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto page = open(replies());
        for (const auto& answer : c.answers)
            server.on("/commonreply?action=delete&ids=" + ids.at(answer.content),
                      Reply::json({{"code", answer.accepted ? 0 : 1}}).heldUntilReleased(answer.content));
        const size_t before = server.requestsTo("/commonreply").size();
        std::vector<std::string> left = contents(*page);
        for (const char* content : c.deleted) {
            const auto row = std::find(left.begin(), left.end(), content) - left.begin();
            ASSERT_TRUE(ui::test::swipeToDelete(*page->table, {0, row}));
            EXPECT_EQ(ui::test::deleteButtonTitle(*page->table), "删除");
            ASSERT_TRUE(ui::test::confirmDelete(*page->table));
            left.erase(left.begin() + row);
            EXPECT_EQ(contents(*page), left) << "gone from the screen at once";
        }
        until([&] { return server.requestsTo("/commonreply").size() == before + c.deleted.size(); });
        // Sent at once, they reach the server in any order.
        std::multiset<std::string> sent, named;
        const auto requests = server.requestsTo("/commonreply");
        for (size_t i = before; i < requests.size(); ++i) sent.insert(requests[i].param("ids").value_or(""));
        for (const char* content : c.deleted) named.insert(ids.at(content));
        EXPECT_EQ(sent, named);
        if (!c.saved.is_null()) page->commonReplyEditSuccess(c.saved);
        for (const auto& answer : c.answers) {
            const std::string content = answer.content;
            server.release(content);
            if (answer.accepted) continue;
            // Back by its id: its text may be the one saved meanwhile.
            until([&] {
                const auto& shown = page->items();
                return std::any_of(shown.begin(), shown.end(), [&](const Json& record) {
                    const Json& id = record["id"];
                    return (id.is_string() ? id.get<std::string>() : id.dump()) == ids.at(content);
                });
            });
            EXPECT_NE(ui::test::findByText("操作失败"), nullptr);
        }
        until([&] { return !page->isDeleting(); });
        EXPECT_EQ(contents(*page), c.shows);
        EXPECT_EQ(page->table->numberOfRows(0), int64_t(c.shows.size()));
        // The notice covers the list until it goes.
        ui::test::advance(3);
    }

    // An accepted delete takes its row for good.
    auto page = open(replies());
    server.on("/commonreply?action=delete&ids=1", Reply::json({{"code", 0}}));
    ASSERT_TRUE(ui::test::swipeToDelete(*page->table, {0, 0}));
    ASSERT_TRUE(ui::test::confirmDelete(*page->table));
    until([&] { return !page->isDeleting(); });
    EXPECT_EQ(contents(*page), (std::vector<std::string>{"二", "三"}));
}

TEST_F(CommonReplies, SavedTemplatesAndTaps) {
    struct Owner : QHCommonReplyViewControllerDelegate {
        Json chosen;
        void didSelectedCommonReplyWith(const Json& record) override { chosen = record; }
    };
    auto page = open(replies());
    // A save whose answer holds no record failed: the editor says so and stays; the list is as it was.
    for (const Json& data : {Json(nullptr), Json::array(), Json("9"), Json::object(), Json{{"content", "新的"}},
                             Json{{"id", ""}, {"content", "新的"}}}) {
        SCOPED_TRACE(data.dump());
        server.on("/commonreply?action=add", Reply::json({{"code", 0}, {"data", data}}));
        ASSERT_TRUE(ui::test::tap(page->addButton));
        ui::test::settle();
        auto editor = std::dynamic_pointer_cast<QHEditCommonReplyViewController>(nav->topViewController());
        ASSERT_TRUE(editor);
        ASSERT_TRUE(ui::test::paste(editor->contentTV, "新的"));
        const size_t before = server.requestsTo("/commonreply").size();
        editor->actionBtnClick();
        until([&] { return server.requestsTo("/commonreply").size() == before + 1 && ui::test::findByText("服务器返回的数据格式不正确"); });
        EXPECT_NE(ui::test::findByText("服务器返回的数据格式不正确"), nullptr);
        EXPECT_EQ(nav->topViewController(), editor);
        EXPECT_EQ(contents(*page), (std::vector<std::string>{"一", "二", "三"}));
        ui::test::advance(3);
        nav->popViewController(false);
        ui::test::settle();
    }
    page->commonReplyEditSuccess({{"id", "2"}, {"content", "改过的二"}});
    page->commonReplyEditSuccess({{"id", 9}, {"content", "新的"}});
    EXPECT_EQ(contents(*page), (std::vector<std::string>{"新的", "一", "改过的二", "三"}));

    // Without a delegate a tap only deselects; with one the template goes back and the page closes.
    ASSERT_TRUE(ui::test::tapRow(*page->table, {0, 1}));
    ui::test::settle();
    EXPECT_EQ(top(), "QHCommonReplyViewController");
    auto root = std::make_shared<ui::ViewController>();
    nav->setViewControllers({root, page}, false);
    auto owner = std::make_shared<Owner>();
    page->delegate = owner;
    ASSERT_TRUE(ui::test::tapRow(*page->table, {0, 3}));
    ui::test::settle();
    EXPECT_EQ(owner->chosen["content"], "三");
    EXPECT_EQ(nav->topViewController(), root);
}

TEST_F(CommonReplies, EditorHoldsTheLimitOverTypingAndPastes) {
    auto page = open(Json::array());
    server.on("/commonreply?action=add", Reply::json({{"code", 0}, {"data", {{"id", 7}, {"content", "x"}}}}));
    ASSERT_TRUE(ui::test::tap(page->addButton));
    ui::test::settle();
    auto editor = std::dynamic_pointer_cast<QHEditCommonReplyViewController>(nav->topViewController());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->titleString(), "添加模版");

    // The untouched placeholder is not sent.
    editor->actionBtnClick();
    EXPECT_NE(ui::test::findByText("内容不能为空"), nullptr);
    ui::test::advance(2);

    const auto field = editor->contentTV;
    const std::string full(225, 'a');
    ASSERT_TRUE(ui::test::paste(field, full));
    EXPECT_EQ(ui::test::findByText(ui::kInsertionCutNotice), nullptr);
    EXPECT_FALSE(ui::test::type(field, "b"));  // the 226th unit
    EXPECT_EQ(ui::utf16Length(field->text()), 225u);
    EXPECT_NE(ui::test::findByText(ui::kInsertionCutNotice), nullptr) << "the limit says so";
    ui::test::advance(2.5);
    // A paste over a selection is judged by what it leaves: what passes the limit is cut off,
    // and the editor says so; shorter goes in.
    field->setSelectedRange({0, 5});
    EXPECT_FALSE(ui::test::paste(field, std::string(6, 'c')));
    EXPECT_EQ(field->text().substr(0, 6), "ccccca");
    EXPECT_EQ(ui::utf16Length(field->text()), 225u);
    EXPECT_NE(ui::test::findByText(ui::kInsertionCutNotice), nullptr);
    ui::test::advance(2.5);
    field->setSelectedRange({0, 5});
    EXPECT_TRUE(ui::test::paste(field, "😀😀"));  // 4 units for 5
    EXPECT_EQ(ui::utf16Length(field->text()), 224u);

    editor->actionBtnClick();
    until([&] { return nav->topViewController() == page; });
    EXPECT_EQ(server.lastRequest().param("action"), "add");
    EXPECT_EQ(ui::utf16Length(server.lastRequest().param("content").value_or("")), 224u);
    EXPECT_EQ(page->items().size(), 1u);
}

}  // namespace

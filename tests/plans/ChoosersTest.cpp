// The editor's choosers: the theme chooser's marking rules and what "确 定" hands back, the
// picture chooser's upload (its fields, never a local path, an answer without an address), its
// library, confirm and delete, and the video chooser's button against a row tap.
#include <gtest/gtest.h>

#include <fstream>

#include "PlansFixture.h"
#include "platform/core/AppHome.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "plans/PlanSupport.h"
#include "plans/QHPlanEditThemeBgViewController.h"
#include "plans/QHPlanPicChooseViewController.h"
#include "plans/QHPlanVideoChooseViewController.h"
#include "web/QHCommonWebViewController.h"

using namespace plans_test;

namespace {

// Root page and delegate of all three choosers at once. The theme's answer has a colour and a
// picture, the picture chooser's just a picture, the video's an address and a title, so comparing
// the record also shows which callback ran.
class Editor : public ui::ViewController,
               public QHPlanEditThemeBgViewControllerDelegate,
               public QHPlanPicChooseViewControllerDelegate,
               public QHPlanVideoChooseViewControllerDelegate {
public:
    void planEditThemeBgViewControllerUpdataSelectColorNum(int64_t colorNum, const std::string& picUrl) override {
        answers.push_back({{"color", colorNum}, {"picture", picUrl}});
    }
    void planPicChooseViewControllerPicUrl(const std::string& picUrl) override { answers.push_back({{"picture", picUrl}}); }
    void planVideoChooseViewControllerVideoUrl(const std::string& url, const std::string& title) override {
        answers.push_back({{"video", url}, {"title", title}});
    }
    // Kept in the order of the calls, with empty pictures recorded too, so the size tells how
    // often a chooser has answered.
    std::vector<Json> answers;
};

// Serves both as the server's list and as the array the theme page should hold. The choosers mark
// and hand back ril_big_url: "b2" stands for the second entry.
Json pictures() {
    return Json::parse(R"([{"ril_id": "1", "ril_small_url": "s1", "ril_big_url": "b1"},
                           {"ril_id": "2", "ril_small_url": "s2", "ril_big_url": "b2"}])");
}

class Choosers : public PlansFixture {
protected:
    void SetUp() override {
        PlansFixture::SetUp();
        editor = std::make_shared<Editor>();
        logIn();
        server.on("/get_images_list", Reply::envelope(0, "ok", pictures()));
    }
    // Sets the screen values and the delegate before the push, so that the page has them when it
    // loads. The editor becomes the root on the first call; later calls push onto the same stack.
    // Each opening is expected to ask for the list once more, which lists_ counts.
    std::shared_ptr<QHPlanEditThemeBgViewController> openTheme(int64_t color, const std::string& picture) {
        auto theme = std::make_shared<QHPlanEditThemeBgViewController>();
        theme->setScreenValue("planid", "580231");
        theme->setScreenValue("selectColorNum", color);
        theme->setScreenValue("selectPicUrl", picture);
        theme->setPlanEditThemeBgDelegate(editor);
        if (!nav) show(editor);
        push(theme);
        EXPECT_TRUE(waitForRequestsTo("/get_images_list", ++lists_));
        return theme;
    }
    std::shared_ptr<Editor> editor;
    size_t lists_ = 0;
};

}  // namespace

// Section 0 holds the colours and section 1 the pictures, so {0, 1} is colour 1 and {1, 0} is
// "b1". What isn't tapped is handed back as it came, even colour 9, which is outside the four; a
// current picture missing from the list comes back as "".
TEST_F(Choosers, ThemeMarksAndHandsBack) {
    struct Case {
        const char* what;
        int64_t color;
        const char* current;
        std::function<void(QHPlanEditThemeBgViewController&)> taps;
        Json answer;
    } cases[] = {
        {"current picture marked, a colour tapped", 2, "b2",
         [](QHPlanEditThemeBgViewController& t) { t.didSelectItem(*t.myCollectionView, {0, 1}); }, {{"color", 1}, {"picture", "b2"}}},
        {"picture not in the list", 0, "elsewhere", [](QHPlanEditThemeBgViewController&) {}, {{"color", 0}, {"picture", ""}}},
        {"colour outside the four kept", 9, "", [](QHPlanEditThemeBgViewController&) {}, {{"color", 9}, {"picture", ""}}},
        {"another picture tapped", 3, "b2",
         [](QHPlanEditThemeBgViewController& t) { t.didSelectItem(*t.myCollectionView, {1, 0}); }, {{"color", 3}, {"picture", "b1"}}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The editor is shared by the cases, so without this the check for exactly one answer
        // would fail from the second case on.
        editor->answers.clear();
        auto theme = openTheme(c.color, c.current);
        EXPECT_EQ(theme->pictureArray, pictures());
        c.taps(*theme);
        ASSERT_TRUE(ui::test::tapText("确 定"));
        ui::test::settle();
        ASSERT_EQ(editor->answers.size(), 1u);
        EXPECT_EQ(editor->answers[0], c.answer);
        EXPECT_EQ(nav->topViewController(), editor);
    }
    const auto sent = server.lastRequestTo("/get_images_list");
    EXPECT_EQ(sent.param("type"), "1");
    EXPECT_EQ(sent.param("plan_id"), "580231");
    EXPECT_EQ(sent.param("page"), "1");
}

TEST_F(Choosers, ThemeOwnPictureAndTheAddTile) {
    // Drops whatever stands under the name and registers the real chooser, so that the add tile
    // opens a page whose picType and rows can be checked.
    ui::ScreenRegistry::shared().remove("QHPlanPicChooseViewController");
    ui::ScreenRegistry::shared().add<QHPlanPicChooseViewController>("QHPlanPicChooseViewController");
    auto theme = openTheme(0, "b2");
    // The list's two pictures take items 0 and 1, which leaves item 2 for the add tile.
    theme->didSelectItem(*theme->myCollectionView, {1, 2});  // the add tile
    auto chooser = topAs<QHPlanPicChooseViewController>();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->picType, 0);
    // One row when a picture is being added with picType 0; the next test opens the chooser with
    // picType 1 and a picture and gets two.
    EXPECT_EQ(chooser->table->numberOfRows(0), 1);
    EXPECT_EQ(theme->selectPicNum, 2);
    // Back without a picture: the theme's own picture is marked again as the page comes back.
    nav->popViewController(false);
    ui::test::settle();
    EXPECT_EQ(theme->selectPicNum, 1);
    // An own picture goes last and is marked until the page comes back into view.
    theme->planPicChooseViewControllerPicUrl("own.png");
    // The own picture is appended after "b1" and "b2", so it gets index 2. The blank one that
    // follows adds nothing, and the array stays at three.
    EXPECT_EQ(theme->selectPicNum, 2);
    EXPECT_EQ(theme->chosenPicture(), "own.png");
    theme->planPicChooseViewControllerPicUrl("  ");
    EXPECT_EQ(theme->pictureArray.size(), 3u);
    ui::ScreenRegistry::shared().remove("QHPlanPicChooseViewController");
}

TEST_F(Choosers, PictureUploadLibraryConfirmAndDelete) {
    auto chooser = std::make_shared<QHPlanPicChooseViewController>();
    chooser->setScreenValue("planid", "580231");
    chooser->setScreenValue("picType", 1);
    chooser->setScreenValue("picUrl", "http://127.0.0.1/old.png");
    chooser->setPlanPicChooseDelegate(editor);
    show(editor);
    push(chooser);
    EXPECT_EQ(chooser->table->numberOfRows(0), 2);

    // A picked picture goes up under its bare name.
    const auto file = core::AppHome::tmp() / "tempSelectedImage.png";
    // The unnamed stream is destroyed at the end of this statement, which writes out and closes
    // the file before the upload reads it.
    std::ofstream(file, std::ios::binary) << render::Image::named("mine_selected")->encodePNG();
    // The order matters, as the cases share one chooser: the refusal in the second must keep the
    // address the first brought, and the third, accepted but without an address, must clear it.
    struct Case {
        Reply reply;
        const char* picUrl;
    } cases[] = {
        {Reply::envelope(0, "ok", {{"limgurl", "http://127.0.0.1/up.png"}}), "http://127.0.0.1/up.png"},
        {Reply::envelope(1, "图片过大", nullptr), "http://127.0.0.1/up.png"},
        {Reply::envelope(0, "ok", Json::object()), ""},
    };
    size_t sent = 0;
    for (auto& c : cases) {
        ui::test::advance(3);
        server.on("/uploade_images", c.reply);
        chooser->imagePickDone(file.string(), nullptr, "tempSelectedImage.png");
        ASSERT_TRUE(waitForRequestsTo("/uploade_images", ++sent));
        EXPECT_EQ(chooser->picUrl, c.picUrl);
    }
    const auto upload = server.lastRequestTo("/uploade_images");
    EXPECT_EQ(upload.formValue("type"), "1");
    EXPECT_EQ(upload.formValue("plan_id"), "580231");
    EXPECT_EQ(upload.formValue("imageName"), "tempSelectedImage.png");
    // The picture has to travel as a file part; a plain field named "file" would mean that its
    // path was sent as text. The loop below looks for the temporary folder in every other field.
    EXPECT_EQ(upload.formValue("file"), std::nullopt);
    ASSERT_EQ(upload.filesNamed("file").size(), 1u);
    EXPECT_EQ(upload.filesNamed("file")[0].filename, "tempSelectedImage.png");
    for (const auto& [name, value] : upload.form) EXPECT_EQ(value.find(core::AppHome::tmp().string()), std::string::npos) << name;
    // Uploading leaves the picked file on disk.
    EXPECT_TRUE(std::filesystem::exists(file));

    // Nothing chosen: "确认添加" asks for a picture.
    ui::test::advance(3);
    // The last upload left picUrl empty, so the button must show the request for a picture and
    // hand nothing to the editor.
    ASSERT_TRUE(ui::test::tapText("确认添加"));
    EXPECT_TRUE(shows("请选择图片"));
    EXPECT_TRUE(editor->answers.empty());
    ui::test::advance(3);

    // The library hands its picture back to the chooser, which stays.
    chooser->table->tapRow({0, 1});
    auto library = topAs<QHPlanNetPicChooseViewController>();
    ASSERT_NE(library, nullptr);
    ASSERT_TRUE(waitForRequestsTo("/get_images_list", 1));
    // The library asks with type "0", where the theme page asks the same address with "1".
    EXPECT_EQ(server.lastRequestTo("/get_images_list").param("type"), "0");
    library->table->tapRow({0, 1});
    EXPECT_EQ(top(), chooser);
    // Tapping a library row fills picUrl with the row's big picture and goes back one page; the
    // editor hears of it after "确认添加" is tapped.
    EXPECT_EQ(chooser->picUrl, "b2");
    ASSERT_TRUE(ui::test::tapText("确认添加"));
    ui::test::settle();
    ASSERT_EQ(editor->answers.size(), 1u);
    EXPECT_EQ(editor->answers[0], (Json{{"picture", "b2"}}));

    // "删除" hands back nothing, whatever is shown.
    auto again = std::make_shared<QHPlanPicChooseViewController>();
    // Opened with "b1" already set, so the empty answer shows that the button ignores the current
    // picture.
    again->setScreenValue("picType", 1);
    again->setScreenValue("picUrl", "b1");
    again->setPlanPicChooseDelegate(editor);
    push(again);
    ASSERT_TRUE(ui::test::tapText("删除"));
    ui::test::settle();
    EXPECT_EQ(editor->answers.back(), (Json{{"picture", ""}}));
}

TEST_F(Choosers, VideoButtonHandsBackARowTapPreviews) {
    // A title alone, a title with a description, and neither: the three shapes that decide a row's
    // height.
    server.on("/get_video_list", Reply::envelope(0, "ok", Json::parse(R"([
        {"rv_title": "三分钟看懂重疾险", "rv_content": "", "rv_url": "http://127.0.0.1/v1"},
        {"rv_title": "年金险", "rv_content": "说明", "rv_url": "http://127.0.0.1/v2"},
        {"rv_title": "", "rv_content": "", "rv_url": "http://127.0.0.1/v3"}])")));
    auto chooser = std::make_shared<QHPlanVideoChooseViewController>();
    chooser->setScreenValue("planid", "580231");
    chooser->setPlanVideoChooseDelegate(editor);
    show(editor);
    push(chooser);
    ASSERT_TRUE(waitForRequestsTo("/get_video_list", 1));
    EXPECT_EQ(server.lastRequestTo("/get_video_list").param("plan_id"), "580231");
    chooser->table->layoutIfNeeded();
    const Json first = chooser->items()[0];
    // The row height is the measured title, at the screen's width less 110, plus 30. It is
    // computed without a cell, and the loop below checks that the laid-out cells get the same
    // height.
    EXPECT_DOUBLE_EQ(QHPlanVideoChooseCell::cellForHeight(first),
                     plans::measuredHeight("三分钟看懂重疾险", 13, ui::Screen::size().width - 110, 3) + 30);
    // Every row holds its "确定添加" above its line, a row without texts too.
    for (int64_t row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        auto cell = std::dynamic_pointer_cast<QHPlanVideoChooseCell>(chooser->table->cellForRow({0, row}));
        ASSERT_NE(cell, nullptr);
        EXPECT_DOUBLE_EQ(cell->frame().height, QHPlanVideoChooseCell::cellForHeight(chooser->items()[size_t(row)]));
        // From top to bottom the button, the line and the cell's edge must follow without overlap.
        // The third record is the hard one, since it has no text to give the row its height.
        EXPECT_GE(cell->addBtn->frame().y, 0);
        EXPECT_LE(cell->addBtn->frame().maxY(), cell->line->frame().y);
        EXPECT_LE(cell->line->frame().maxY(), cell->frame().height);
    }

    chooser->table->tapRow({0, 1});
    auto preview = topAs<QHCommonWebViewController>();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->url, "http://127.0.0.1/v2");
    // A row tap opens the video's page and tells the editor nothing; handing back is left to the
    // button.
    EXPECT_TRUE(editor->answers.empty());
    nav->popViewController(false);
    ui::test::settle();

    // Taken from the table again after the preview is closed, then tapped on its own button. The
    // answer has the row's address and title but not its description, and the chooser closes.
    auto cell = std::dynamic_pointer_cast<QHPlanVideoChooseCell>(chooser->table->cellForRow({0, 1}));
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(ui::test::tap(ui::ViewPtr(cell->addBtn)));
    ui::test::settle();
    ASSERT_EQ(editor->answers.size(), 1u);
    EXPECT_EQ(editor->answers[0], (Json{{"video", "http://127.0.0.1/v2"}, {"title", "年金险"}}));
    EXPECT_EQ(nav->topViewController(), editor);
}

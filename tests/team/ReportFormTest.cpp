// The work report form against a loopback server: today's report loaded and resent, the
// checks of the counts, a save after a failed load, photos from the camera and the library
// uploaded, the nine-photo limit.
#include <fstream>

#include "foundation/QHTextFiledCell.h"
#include "platform/render/Image.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/PhotoPicker.h"
#include "platform/ui/TextField.h"
#include "team/QHMyArchContentPicCell.h"
#include "team/QHMyArchiveReportCreatController.h"
#include "TeamTestSupport.h"

using namespace teamtest;
namespace fs = std::filesystem;

namespace {

// Counts the calls, so a test can tell one refresh after a save from none or several.
struct Receiver : QHMyArchiveReportCreatControllerDelegate {
    void myArchiveReportCreatControllerRefresh() override { ++refreshed; }
    int refreshed = 0;
};

// Creates the folder first, since opening a stream does not. The stream is a temporary, so the
// file is complete and closed when the function returns.
void writePicture(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << render::Image::filled({12, 12}, 1, ui::Color::rgb(0x0088fb))->encodePNG();
}

// Builds the list the upload answers with, numbering the pictures from the second argument:
// uploaded(2, 1) gives p1.png and p2.png. Distinct numbers let a test see which photo was removed.
Json uploaded(size_t count, size_t from = 0) {
    Json list = Json::array();
    for (size_t i = 0; i < count; ++i) list.push_back({{"url", "http://127.0.0.1:1/p" + std::to_string(from + i) + ".png"}});
    return list;
}

class ReportForm : public TeamScreenTest {
protected:
    // A plain screen goes underneath so that the form can close after a save. Loading today's
    // report is request 1, and the counts in the tests go on from there.
    std::shared_ptr<QHMyArchiveReportCreatController> open(const Reply& todays) {
        server.on("/team?action=get_report", todays);
        show(std::make_shared<QHBaseViewController>());
        form = std::make_shared<QHMyArchiveReportCreatController>();
        form->setReportCreatDelegate(receiver);
        push(form);
        answered(1, form->view());
        ui::test::settle();
        return form;
    }
    // The four counts are the rows of section 1; the text and the photos share the single row of
    // section 2. Scrolling first makes sure the cell exists.
    std::shared_ptr<QHTextFiledCell> countRow(int64_t row) {
        ui::test::scrollToRow(*form->table, {1, row});
        return std::dynamic_pointer_cast<QHTextFiledCell>(form->table->cellForRow({1, row}));
    }
    std::shared_ptr<QHMyArchContentPicCell> contentRow() {
        ui::test::scrollToRow(*form->table, {2, 0});
        return std::dynamic_pointer_cast<QHMyArchContentPicCell>(form->table->cellForRow({2, 0}));
    }
    // Goes through the real text field and ends editing before returning, so the caller can look
    // at the report for the typed value.
    void typeCount(int64_t row, const std::string& text) {
        auto cell = countRow(row);
        ASSERT_TRUE(cell);
        ASSERT_TRUE(ui::test::type(cell->editField, text));
        form->view()->endEditing(true);
    }

    std::shared_ptr<Receiver> receiver = std::make_shared<Receiver>();
    std::shared_ptr<QHMyArchiveReportCreatController> form;
};

}  // namespace

TEST_F(ReportForm, TodaysReportIsLoadedAndResentWithItsId) {
    // The record mixes numbers and strings and includes userid and action, which the form sets
    // itself. The resend must keep 77 and add_report in place of 999 and x, and still pass on a
    // key it has no field for.
    open(Reply::envelope(0, "ok", Json{{"tr_id", 12}, {"mf_num", 3}, {"mb_num", "5"}, {"kd_num", "0"}, {"zy_num", "1"},
                                         {"content", "面访三位"}, {"subject", "s"}, {"photos", uploaded(2)}, {"to_name", 7},
                                         {"userid", "999"}, {"action", "x"}, {"extra", "kept"}}));
    EXPECT_EQ(countRow(0)->editField->text(), "3");  // a number shows as its text
    EXPECT_EQ(contentRow()->contentTV->text(), "面访三位");
    EXPECT_EQ(form->photosArray.size(), 2u);
    EXPECT_EQ(form->dictionary["userid"], "77");  // the user's own keys are never replaced

    server.on("/team?action=add_report", Reply::envelope(0, "ok", Json::object()));
    ASSERT_TRUE(ui::test::tap(form->navBarRightBtn));
    answered(2, form->view());
    ui::test::settle();
    const auto sent = server.lastRequest();
    EXPECT_EQ(sent.param("action"), "add_report");
    EXPECT_EQ(sent.param("tr_id"), "12");
    EXPECT_EQ(sent.param("mf_num"), "3");
    EXPECT_EQ(sent.param("to_name"), "7");
    EXPECT_EQ(sent.param("extra"), "kept");
    EXPECT_EQ(sent.param("userid"), "77");
    // The photos go out as JSON text in one parameter, so they are parsed before the comparison.
    EXPECT_EQ(Json::parse(sent.param("photos").value_or("null")), uploaded(2));
    EXPECT_EQ(receiver->refreshed, 1);
    EXPECT_NE(nav->topViewController(), form);
}

// Blank counts are reported in the order of the rows, each with its own message: with "1" and then
// two spaces, the second count is the one named, so spaces alone are blank. "5.0" and "五" are not
// accepted as numbers, while "-1" and " 5" are.
TEST_F(ReportForm, CountChecksInOrder) {
    open(Reply::envelope(0, "ok", Json{{"tr_id", 0}, {"to_name", "周队长"}}));
    struct Case {
        std::vector<std::string> counts;
        std::string message;  // empty: sent
    } cases[] = {
        {{"", "", "", ""}, "请填写面访数量"},
        {{"1", "  ", "", ""}, "请填写陌拜数量"},
        {{"1", "2", "", "4"}, "请填写开单数量"},
        {{"1", "2", "3", ""}, "请填写增员数量"},
        {{"1", "5.0", "3", "4"}, "请填写正确的信息"},
        {{"1", "2", "五", "4"}, "请填写正确的信息"},
        {{"-1", " 5", "0", "4"}, ""},
    };
    // The save is refused on purpose. A successful one would close the form, which is still needed
    // for the typing step at the end.
    server.on("/team?action=add_report", Reply::envelope(1, "稍后再试", nullptr));
    size_t sent = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Writes straight into the report and bypasses the fields, so each case controls the exact
        // text, spaces included.
        for (int i = 0; i < 4; ++i) form->dictionary[QHMyArchiveReportCreatController::countKey(i)] = c.counts[i];
        form->navigationBarRightButtonPressed(nullptr);
        if (c.message.empty()) {
            answered(++sent, form->view());
            EXPECT_EQ(server.lastRequest().param("mf_num"), "-1");  // sent as typed
            EXPECT_EQ(server.lastRequest().param("mb_num"), " 5");
            EXPECT_EQ(server.lastRequest().param("photos"), "[]");
            EXPECT_EQ(server.lastRequest().param("content"), "");
        } else {
            EXPECT_EQ(hudText(form->view()), c.message);
            // A failed check must stop the save before anything is sent, so the count stays where
            // it was.
            EXPECT_EQ(server.requestCount(), sent);
        }
        ui::test::advance(2.5);
    }
    // Typing goes into the report through the fields themselves.
    typeCount(2, "7");
    EXPECT_EQ(form->dictionary["kd_num"], "7");
}

// Without a loaded report the form does not know its tr_id, so pressing save first asks for the
// report again and saves only when that answer has come.
TEST_F(ReportForm, SaveAfterAFailedLoadAsksForTodaysReportFirst) {
    open(Reply::withStatus(500));
    auto& d = form->dictionary;
    d["mf_num"] = "1";
    d["mb_num"] = "2";
    d["kd_num"] = "3";
    d["zy_num"] = "4";
    // The second load fails too: nothing is saved.
    form->navigationBarRightButtonPressed(nullptr);
    answered(2, form->view());
    EXPECT_EQ(server.lastRequest().param("action"), "get_report");
    ui::test::advance(2.5);

    // This answer has its own mf_num of 8 against the typed 1, and a content nobody typed, so one
    // reply tests both sides of the merge.
    server.on("/team?action=get_report",
              Reply::envelope(0, "ok", Json{{"tr_id", 9}, {"mf_num", "8"}, {"content", "早上的"}, {"to_name", "周队长"}}));
    server.on("/team?action=add_report", Reply::envelope(0, "ok", Json::object()));
    form->navigationBarRightButtonPressed(nullptr);
    answered(3, form->view());  // today's report first,
    answered(4, form->view());  // then the save
    const auto sent = server.lastRequest();
    EXPECT_EQ(sent.param("action"), "add_report");
    EXPECT_EQ(sent.param("tr_id"), "9");
    EXPECT_EQ(sent.param("mf_num"), "1");        // typed wins
    EXPECT_EQ(sent.param("content"), "早上的");  // not typed: the server's joins
    EXPECT_EQ(sent.param("to_name"), "周队长");
    // Two failed loads, one good load and one save make four, so no save was tried after the
    // second failure.
    EXPECT_EQ(server.requestsTo("/team").size(), 4u);
}

TEST_F(ReportForm, PhotosFromBothPickersAndTheNineLimit) {
    open(Reply::envelope(0, "ok", Json{{"tr_id", 0}}));
    // The pictures have to be in their folders before the pickers open. The camera reads from a
    // folder of its own, separate from the library's.
    writePicture(ui::cameraFolder() / "shot.png");
    for (const char* name : {"1.png", "2.png"}) writePicture(ui::photoLibraryFolder() / name);

    // The camera: one edited picture goes up at once.
    server.on("/ufiles", Reply::envelope(0, "ok", uploaded(1)));
    ASSERT_TRUE(ui::test::tap(contentRow()->myArchPhotosView->addButton));
    ASSERT_TRUE(ui::test::answerSheet("拍照"));
    ui::test::settle();
    auto camera = std::dynamic_pointer_cast<ui::ImagePickerController>(form->presentedViewController());
    ASSERT_TRUE(camera);
    // The picture is found by its file name, which the picker uses as identifier. at(0) throws if
    // it is not there.
    ASSERT_TRUE(ui::test::tap(ui::test::findAll([](const ui::View& v) { return v.accessibilityIdentifier() == "shot.png"; }).at(0)));
    // The picture goes up once the picker has read it.
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return server.requestsTo("/ufiles").size() == 1; }));
    ui::test::settle();
    answered(2, form->view());
    EXPECT_EQ(server.lastRequestTo("/ufiles").filesNamed("file[]").size(), 1u);
    EXPECT_EQ(form->photosArray.size(), 1u);

    // The library: up to nine less those attached; two chosen, two uploaded.
    server.on("/ufiles", Reply::envelope(0, "ok", uploaded(2, 1)));
    ui::test::advance(1.5);
    ASSERT_TRUE(ui::test::tap(contentRow()->myArchPhotosView->addButton));
    ASSERT_TRUE(ui::test::answerSheet("从手机相册选择"));
    ui::test::settle();
    auto library = std::dynamic_pointer_cast<ui::AssetsPickerController>(form->presentedViewController());
    ASSERT_TRUE(library);
    // One photo is attached already, so 9 - 1 = 8 may still be chosen.
    EXPECT_EQ(library->maximumNumberOfSelection, 8);
    ASSERT_TRUE(library->toggle(0));
    ASSERT_TRUE(library->toggle(1));
    library->done();
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return server.requestsTo("/ufiles").size() == 2; }));
    ui::test::settle();
    answered(3, form->view());
    // Both pictures travel in one request, not one request each.
    EXPECT_EQ(server.lastRequestTo("/ufiles").filesNamed("file[]").size(), 2u);
    EXPECT_EQ(form->photosArray.size(), 3u);

    // Nine attached: no add button; one removed brings it back.
    for (const auto& photo : uploaded(6, 3)) form->photosArray.push_back(photo);
    form->table->reloadData();
    ui::test::settle();
    EXPECT_TRUE(contentRow()->myArchPhotosView->addButton->isHidden());
    form->myArchPhotosViewDeleteClick(0);
    ui::test::settle();
    EXPECT_EQ(form->photosArray.size(), 8u);
    // p0 was first and has been deleted, so p1 must now be at the front.
    EXPECT_EQ(form->photosArray[0]["url"], uploaded(1, 1)[0]["url"]);
    EXPECT_FALSE(contentRow()->myArchPhotosView->addButton->isHidden());

    // A failed upload leaves the photos and the add button working.
    ui::test::advance(1.5);
    server.on("/ufiles", Reply::envelope(1, "上传失败", nullptr));
    form->upLoadImages({render::Image::filled({4, 4}, 1, ui::Color::white())});
    answered(4, form->view());
    EXPECT_EQ(form->photosArray.size(), 8u);
    // The button has to be usable again after the refusal, or no further photo could be added.
    EXPECT_TRUE(form->addpicButton->isEnabled());
    EXPECT_EQ(hudText(form->view()), "上传失败");
    // Lets the failure notice go, so that the text read next belongs to the empty choice.
    ui::test::advance(2.5);
    form->upLoadImages({});
    EXPECT_EQ(hudText(form->view()), "您没有选择任何图片");
}

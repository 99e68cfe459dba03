// The talk-record form: the 200-character limit by typing and by pasting (refused at the caret,
// cut over a selection, with the alert), the save checks, the photo limits and uploads, and the
// record it sends and announces.
#include "CustomersTestSupport.h"
#include "customers/QHAddTalkInfoViewController.h"
#include "foundation/JsonData.h"
#include "platform/core/Text.h"
#include "platform/render/Image.h"
#include "platform/ui/PhotoPicker.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Pickers.h"
#include "platform/ui/test/Lists.h"

using namespace customers_test;

namespace {

// The id is a string here, while the announcements checked below carry it as the number 1001.
const Json kCustomer = {{"id", "1001"}, {"name", "张伟"}};

// Builds photo entries numbered from zero, so entries(2) holds t0.png and t1.png. A count of zero
// gives an empty array, not null, which is the form's own state without photos.
Json entries(int count) {
    Json list = Json::array();
    for (int i = 0; i < count; ++i) list.push_back({{"url", "http://127.0.0.1:1/t" + std::to_string(i) + ".png"}});
    return list;
}

class TalkForm : public CustomersTest {
protected:
    std::shared_ptr<QHAddTalkInfoViewController> open(std::optional<Json> record = std::nullopt) {
        auto root = std::make_shared<ui::ViewController>();
        show(root);
        form = std::make_shared<QHAddTalkInfoViewController>();
        form->setScreenValue("userDict", kCustomer);
        if (record) form->setScreenValue("dict", *record);
        nav->pushViewController(form, false);
        ui::test::settle();
        return form;
    }
    // The view is looked up on each call, after a layout, rather than kept, so a table reload
    // cannot leave a test holding an old one.
    std::shared_ptr<ui::TextView> text() {
        form->table->layoutIfNeeded();
        return form->textView();
    }
    // The short notice shown over the form, taken away.
    std::string takeNotice() {
        // These notices are looked for on the window, not on the form's view as hudTexts is used
        // below. The last one counts, and having none reads the same as one without text. Hiding
        // them without animation leaves a clean start for the next check.
        const auto notices = ui::ProgressHUD::allForView(form->view()->window());
        std::string notice = notices.empty() ? "" : notices.back()->detailsLabelText().value_or("");
        ui::ProgressHUD::hideAllForView(form->view()->window(), false);
        return notice;
    }
    // No alert gives an empty string, so a case can expect silence by comparing with "". The
    // alerts are closed as well, and the next call reports new ones.
    std::string takeAlert() {
        auto alert = ui::test::topAlert();
        std::string message = alert ? alert->message() : "";
        closeAlerts();
        return message;
    }
    // Gives the latest save request, or nothing when none has arrived. Callers wait for the save's
    // announcement before they unwrap it.
    std::optional<tallyo::test::ReceivedRequest> saveRequest() {
        auto sent = server.requestsTo("/address_book_record");
        if (sent.empty()) return std::nullopt;
        return sent.back();
    }

    std::shared_ptr<QHAddTalkInfoViewController> form;
};

}  // namespace

TEST_F(TalkForm, TheLimitHoldsForTypingAndPasting) {
    open();
    EXPECT_EQ(form->titleString(), "添加沟通记录");
    ASSERT_TRUE(text());
    EXPECT_EQ(text()->text(), "跟进记录描述");
    const std::string full(200, 'a');
    // The placeholder is the view's real text at this point. Typing has to replace it rather than
    // add to it, or 200 letters would already pass the limit.
    ASSERT_TRUE(ui::test::type(text(), full));
    EXPECT_EQ(form->dictionary["content"], full) << "exactly 200 are kept whole";
    EXPECT_FALSE(ui::test::type(text(), "b"));
    EXPECT_EQ(takeAlert(), "最多只能输入200个字符") << "typing past the limit is refused with the alert";
    EXPECT_EQ(text()->text(), full);

    // A paste at the caret that would pass the limit is refused whole; over a selection it goes
    // in and keeps the first 200, cut at whole characters (the emoji across the limit goes). The
    // alert says so each time.
    struct Case {
        // Lengths count UTF-16 units, where the emoji takes two. At the caret 150 + 49 + 2 is 201,
        // so the paste is refused. Over the selection 140 + 58 + 2 is exactly 200 and the emoji
        // stays while "xyz" goes; with 59 letters it would end at 201, so it is dropped whole and
        // 199 remain.
        ui::TextRange range;
        std::string paste;
        std::string kept;
        const char* alert;
    } cases[] = {
        {{150, 0}, std::string(300, 'c'), std::string(150, 'a'), "最多只能输入200个字符"},
        {{150, 0}, std::string(49, 'c') + "😀", std::string(150, 'a'), "最多只能输入200个字符"},
        {{150, 0}, std::string(50, 'c'), std::string(150, 'a') + std::string(50, 'c'), ""},
        {{140, 10}, std::string(58, 'b') + "😀xyz", std::string(140, 'a') + std::string(58, 'b') + "😀",
         "最多只能输入200个字符"},
        {{140, 10}, std::string(59, 'b') + "😀xyz", std::string(140, 'a') + std::string(59, 'b'), "最多只能输入200个字符"},
        {{140, 10}, std::string(70, 'b'), std::string(140, 'a') + std::string(60, 'b'), "最多只能输入200个字符"},
        {{140, 10}, std::string(60, 'b'), std::string(140, 'a') + std::string(60, 'b'), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.paste.size());
        text()->setText(std::string(150, 'a'));
        text()->setSelectedRange(c.range);
        // This must be worked out before the insert. Afterwards the text equals the kept one, and
        // the comparison would say that nothing went in.
        const bool goesIn = c.kept != text()->text();
        EXPECT_EQ(text()->insertText(c.paste), goesIn);
        EXPECT_EQ(text()->text(), c.kept);
        if (goesIn) {
            EXPECT_EQ(form->dictionary["content"], c.kept);
        }
        // This checks the table itself, in the limit's own unit: the case that keeps the emoji is
        // 202 bytes long but 200 units.
        EXPECT_LE(core::utf16Length(c.kept), 200u);
        EXPECT_EQ(takeAlert(), c.alert);
        EXPECT_EQ(takeNotice(), "") << "the alert is the only word";
    }

    // Return closes the keyboard and types nothing, at the limit too (where it says nothing).
    for (const std::string& typed : {std::string("约下周面谈"), full}) {
        // Return ends the editing, so each round has to start it again.
        ASSERT_TRUE(text()->becomeFirstResponder());
        text()->setText(typed);
        // At 200 characters a line break would be the 201st, yet no alert may follow: Return has
        // to be caught ahead of the limit check.
        EXPECT_FALSE(ui::test::pressReturn(text()));
        EXPECT_FALSE(text()->isEditing());
        EXPECT_EQ(text()->text(), typed);
        EXPECT_EQ(takeAlert(), "");
    }
}

TEST_F(TalkForm, SaveChecksAndTheUploadInProgress) {
    open();
    struct Case {
        // Null means nothing is typed, so the form still holds its placeholder; that must count as
        // a missing description just as spaces do.
        const char* typed;
        std::string alert;
    } cases[] = {{nullptr, "请输入沟通记录描述"}, {"   ", "请输入沟通记录描述"}};
    for (const auto& c : cases) {
        if (c.typed) {
            ASSERT_TRUE(ui::test::type(text(), c.typed));
            // Leaving the field is what turns a blank text back into the placeholder.
            text()->resignFirstResponder();
            EXPECT_EQ(text()->text(), "跟进记录描述") << "a blank text shows the placeholder again";
            // The reload fills the row again, and the typed spaces must not come back with it.
            form->table->reloadData();
            EXPECT_EQ(text()->text(), "跟进记录描述") << "and keeps it through a reload";
        }
        form->navigationBarRightButtonPressed(nullptr);
        EXPECT_EQ(takeAlert(), c.alert);
    }
    // The refusals are made in the form itself; nothing has reached the server.
    EXPECT_EQ(server.requestCount(), 0u);

    // While photos go up, "保存" and the photo row wait.
    ASSERT_TRUE(ui::test::type(text(), "带了资料"));
    // The flag is lowered by hand to stand for an upload under way, so no server answer is needed.
    // It is true when the form is free.
    form->isCanUploadImage = false;
    form->navigationBarRightButtonPressed(nullptr);
    EXPECT_EQ(takeAlert(), "图片正在上传请稍后");
    ASSERT_TRUE(ui::test::tapRow(*form->table, {0, 3}));
    EXPECT_EQ(takeAlert(), "图片正在上传请稍后");
    // The tap gave the alert and must not have opened the picker as well.
    EXPECT_FALSE(form->presentedViewController());
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(TalkForm, PhotosUpToNine) {
    open();
    struct Limit {
        // The picker is offered what is left of nine: seven held leaves two, nine held leaves
        // zero.
        int held;
        int64_t allowed;
    } limits[] = {{0, 9}, {7, 2}, {9, 0}};
    for (const auto& l : limits) {
        SCOPED_TRACE(l.held);
        form->imageArray = entries(l.held);
        ASSERT_TRUE(ui::test::tapRow(*form->table, {0, 3}));
        ui::test::settle();
        auto picker = std::dynamic_pointer_cast<ui::AssetsPickerController>(form->presentedViewController());
        ASSERT_TRUE(picker);
        EXPECT_EQ(picker->maximumNumberOfSelection, l.allowed);
        // The picker has to be gone before the next round, which looks at the presented controller
        // again.
        picker->cancel();
        ui::test::settle();
    }
    // Uploads add to this list, so it is emptied for the comparison with the server's answer
    // below.
    form->imageArray = Json::array();

    form->upLoadImages({});
    EXPECT_EQ(hudTexts(form->view()), (std::vector<std::string>{"您没有选择任何图片"}));
    // Moves the virtual clock on so that the notice is gone before the upload's own text is
    // checked.
    ui::test::advance(1.6);

    // Two pictures go up in one request; their entries are added in order and shown.
    const Json answer = Json::array({{{"url", server.url("u1.png")}}, {{"url", server.url("u2.png")}}});
    server.on("/ufiles", Reply::envelope(0, "ok", answer));
    auto picture = render::Image::filled({20, 20}, 1, ui::Color::white());
    form->upLoadImages({picture, picture});
    // The flag drops within the call itself, before any answer, which is what holds back a save or
    // a second pick straight after it.
    EXPECT_FALSE(form->isCanUploadImage);
    EXPECT_EQ(hudTexts(form->view()), (std::vector<std::string>{"正在上传图片"}));
    ASSERT_TRUE(waitUntil([&] { return form->isCanUploadImage; }));
    // The shown pictures' own downloads may follow the upload: look at the upload itself.
    ASSERT_FALSE(server.requestsTo("/ufiles").empty());
    // Both pictures travel in one request under the same field name.
    EXPECT_EQ(server.lastRequestTo("/ufiles").filesNamed("file[]").size(), 2u);
    EXPECT_EQ(form->imageArray, answer);
    // The dictionary holds the photos as JSON text, the shape the save sends, so it is parsed
    // before the comparison.
    EXPECT_EQ(Json::parse(form->dictionary["photos"].get<std::string>()), answer);
    // The photos add a fifth row, at index 4, below the row that opens the picker.
    ASSERT_EQ(form->table->numberOfRows(0), 5);
    EXPECT_NEAR(form->table->rectForRow({0, 4}).height, QHNineImgCell::cellForHeight(form->dictionary) - 40, 1e-9);

    // A refused upload adds nothing and frees the row again.
    server.on("/ufiles", Reply::envelope(1, "上传失败", nullptr));
    form->upLoadImages({picture});
    // The flag must rise after a refusal too; otherwise the form could neither save nor take
    // another photo.
    ASSERT_TRUE(waitUntil([&] { return form->isCanUploadImage; }));
    EXPECT_EQ(form->imageArray.size(), 2u);

    // Removing photos: the last one leaves an empty list and the row.
    form->deleteImageAtIndex(0, nullptr);
    EXPECT_EQ(form->imageArray, Json::array({answer[1]}));
    // After the first removal the second photo has moved to index 0, so the same index is removed
    // twice.
    form->deleteImageAtIndex(0, nullptr);
    EXPECT_EQ(form->dictionary["photos"], "[]");
    EXPECT_EQ(form->table->numberOfRows(0), 5);

    // A tap on a photo opens the browser there.
    form->didSelectedImageAtIndex(1, Json::array({"http://a/1.png", "http://a/2.png"}));
    auto browser = std::dynamic_pointer_cast<ui::PhotoBrowser>(form->presentedViewController());
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->numberOfPhotos(), 2u);
    EXPECT_EQ(browser->currentIndex(), 1u);
}

TEST_F(TalkForm, ANewRecordIsSentWithTodayAndAnnounced) {
    // Listening starts before the form opens, so the announcement of the save cannot be missed.
    Posts saved("NSNotification_TalkInfo_AddSuccess");
    open();
    EXPECT_EQ(form->dictionary["can_time"], QHBaseViewController::getDateString(core::now()));
    // The limit is optional, so its presence is asserted before it is unwrapped below.
    ASSERT_TRUE(form->dataView->datePicker->maximumDate());
    EXPECT_LE(*form->dataView->datePicker->maximumDate(), core::now()) << "no date after the form opened";
    EXPECT_GT(*form->dataView->datePicker->maximumDate(), core::now() - 5);
    ASSERT_TRUE(ui::test::type(text(), "电话回访"));
    // The answer is held back so that the second press falls while the first save is still
    // waiting.
    server.on("/address_book_record", "add", Reply::envelope(0, "ok", {{"id", "77"}, {"content", "电话回访"}}).delayed(0.3));
    form->navigationBarRightButtonPressed(nullptr);
    form->navigationBarRightButtonPressed(nullptr);
    ASSERT_TRUE(waitUntil([&] { return !saved.objects.empty(); }));
    EXPECT_EQ(server.requestsTo("/address_book_record").size(), 1u) << "saving under way sends once";
    const auto sent = *saveRequest();
    EXPECT_EQ(sent.formValue("action"), "add");
    EXPECT_EQ(sent.formValue("address_book_id"), "1001");
    EXPECT_EQ(sent.formValue("content"), "电话回访");
    EXPECT_EQ(sent.formValue("isOff"), "0");
    EXPECT_EQ(sent.formValue("userid"), "77");
    // The announcement is the server's data with the action and the customer's id added.
    EXPECT_EQ(saved.objects[0], (Json{{"id", "77"}, {"content", "电话回访"}, {"action", "add"}, {"address_book_id", 1001}}));
    EXPECT_EQ(topName(), "UIViewController");
}

TEST_F(TalkForm, AnEditedRecordKeepsItsKeysAndCanLoseItsPhotos) {
    Posts saved("NSNotification_TalkInfo_AddSuccess");
    // The photos arrive as JSON text and must become a list on opening. isOff starts at 1 so that
    // the form's reset to 0 can be seen.
    const Json record = {{"id", "5001"}, {"content", "第一次拜访"}, {"can_time", "2026-11-02"},
                         {"photos", entries(2).dump()}, {"isOff", 1}, {"extra", "kept"}};
    open(record);
    EXPECT_EQ(form->titleString(), "编辑沟通记录");
    EXPECT_EQ(text()->text(), "第一次拜访");
    EXPECT_EQ(form->imageArray, entries(2));
    EXPECT_EQ(form->dictionary["isOff"], 0);
    // Removing from the end keeps the remaining index valid: 1 first, then 0.
    form->deleteImageAtIndex(1, nullptr);
    form->deleteImageAtIndex(0, nullptr);

    // The first save is refused, to show that the form and its changes survive and can be sent
    // again.
    server.on("/address_book_record", "edit", Reply::envelope(1, "保存失败", nullptr));
    form->navigationBarRightButtonPressed(nullptr);
    ASSERT_TRUE(waitUntil([&] { return hudTexts(form->view()) == std::vector<std::string>{"保存失败"}; }));
    EXPECT_EQ(topName(), "QHAddTalkInfoViewController") << "a failed save keeps the form";
    EXPECT_TRUE(saved.objects.empty());

    server.on("/address_book_record", "edit", Reply::envelope(0, "ok", nullptr));
    form->navigationBarRightButtonPressed(nullptr);
    ASSERT_TRUE(waitUntil([&] { return !saved.objects.empty(); }));
    // Two saves have been sent by now; this is the later one, which the server accepted.
    const auto sent = *saveRequest();
    EXPECT_EQ(sent.formValue("action"), "edit");
    EXPECT_EQ(sent.formValue("id"), "5001");
    EXPECT_EQ(sent.formValue("extra"), "kept");
    EXPECT_EQ(sent.formValue("can_time"), "2026-11-02");
    // An emptied photo list is sent as "[]" rather than left out, so the request itself says that
    // the photos are gone.
    EXPECT_EQ(sent.formValue("photos"), "[]");
    // The accepted answer carries no data, so the announcement holds just the two keys the form
    // adds.
    EXPECT_EQ(saved.objects[0], (Json{{"action", "edit"}, {"address_book_id", 1001}}));
}

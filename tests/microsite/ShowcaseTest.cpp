// The photo showcase against a loopback server: the date lines, the list's request (deletes:
// ManagedListDeletesTest), the upload page's checks in order, its 25-unit title and the
// picture file it writes just before the upload and removes after.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "microsite/MicrositeFixture.h"
#include "platform/ui/ProgressHUD.h"
#include "microsite/QHCreateFengcaiViewController.h"
#include "microsite/QHPersonFengcaiViewController.h"
#include "platform/core/AppHome.h"
#include "platform/core/Files.h"
#include "platform/render/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/test/Lists.h"
#include "support/TestHygiene.h"

using tallyo::test::MicrositeFixture;
using tallyo::test::Reply;

namespace {

// Checks the certificate list and the page that uploads a new entry, which share the route below:
// the list names its action in the query, the upload in a form value. The upload tests push the
// page over an empty root and work on its title field and picked image. One goes through the
// refusals, then sends and reads the request body back; the other fills the title up to its limit
// by typing, deleting and pasting. The run loop is on a virtual clock, which the upload test
// advances between notices.
const char* const kRoute = "/rest.php?r=rhelper/Certificate";

Json entries(int count, bool withIds = true) {
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
        // The index is appended to "2016-05-1", so the days are valid two-digit ones for up to 10
        // entries.
        Json entry = {{"title", "证书" + std::to_string(i)}, {"date", "2016-05-1" + std::to_string(i)}, {"limgurl", ""}};
        if (withIds) entry["id"] = std::to_string(100 + i);
        list.push_back(entry);
    }
    return list;
}

class Showcase : public MicrositeFixture {
protected:
    void SetUp() override {
        MicrositeFixture::SetUp();
        core::RunLoop::main().useVirtualClock();
    }
    std::shared_ptr<QHPersonFengcaiViewController> open(const Json& list) {
        // Registered before the screen is shown, because showing it starts the load.
        server.on(std::string(kRoute) + "&action=list", Reply::envelope(0, "ok", list));
        auto screen = std::make_shared<QHPersonFengcaiViewController>();
        show(screen);
        EXPECT_TRUE(waitFor([&] { return !screen->list().isLoading() && server.requestCount() > 0; }));
        ui::test::settle();
        return screen;
    }
    std::shared_ptr<QHCreateFengcaiViewController> openUpload() {
        show(std::make_shared<ui::ViewController>());
        auto upload = std::make_shared<QHCreateFengcaiViewController>();
        nav->pushViewController(upload, false);
        ui::test::settle();
        return upload;
    }
};

}  // namespace

TEST(ShowcaseRow, DateLines) {
    // Text split by dashes becomes month.day above the year, with the digits kept as they are:
    // "2016-5-2" is not padded. Text with other separators comes back whole.
    EXPECT_EQ(QHPersonFengcaiCell::dateLines("2016-05-12"), "05.12\n2016");
    EXPECT_EQ(QHPersonFengcaiCell::dateLines("2016-5-2"), "5.2\n2016");
    EXPECT_EQ(QHPersonFengcaiCell::dateLines("2016/05/12"), "2016/05/12");
    EXPECT_EQ(QHPersonFengcaiCell::dateLines(""), "");
}

TEST_F(Showcase, ListAsksForPageOneAsTheAgent) {
    auto screen = open(entries(3));
    ASSERT_EQ(screen->table->numberOfRows(0), 3);
    EXPECT_EQ(server.lastRequest().param("page"), "1");
    EXPECT_EQ(server.lastRequest().param("uid"), "77");
}

TEST_F(Showcase, UploadChecksInOrderThenSendsTitleAndPicture) {
    auto upload = openUpload();
    auto done = [&] {
        upload->navigationBarRightButtonPressed(nullptr);
        ui::test::settle();
    };
    // No title (untouched placeholder) is told before a missing picture.
    done();
    EXPECT_TRUE(ui::test::findByText("请输入证书名称"));
    ui::test::advance(2);
    // A title made only of spaces is refused like a missing one.
    upload->editTV->setText("   ");
    done();
    EXPECT_TRUE(ui::test::findByText("请输入证书名称"));
    ui::test::advance(2);
    upload->editTV->setText("寿险理财规划师证书");
    done();
    EXPECT_TRUE(ui::test::findByText("请选择图片上传"));
    ui::test::advance(2);
    // Three presses so far, and none of them reached the server.
    EXPECT_EQ(server.requestCount(), 0u);

    // The page's picture goes out even when another screen replaced the shared file meanwhile.
    auto picture = render::Image::filled({20, 20}, 1, ui::Color::rgb(0xff0000));
    const auto shared = core::AppHome::tmp() / "tempSelectedImage.png";
    ASSERT_TRUE(core::writeFileAtomically(shared, picture->encodePNG()).ok());
    // The pick hands over the path, the decoded picture and the file name; the path is overwritten
    // next, so only the decoded picture still holds the right image.
    upload->imagePickDone(shared.string(), picture, "tempSelectedImage.png");
    // 30 pixels wide against the picked 20, so the width received below tells which image was
    // sent.
    auto other = render::Image::filled({30, 30}, 1, ui::Color::rgb(0x00ff00));
    ASSERT_TRUE(core::writeFileAtomically(shared, other->encodePNG()).ok());

    server.on(kRoute, Reply::json({{"code", 0}, {"msg", "上传成功"}}));
    done();
    ASSERT_TRUE(waitForRequests("/rest.php", 1));
    // The request being seen is not enough: the reply has to be handled too, since the file is
    // removed after it.
    settle(0.3);
    const auto sent = server.lastRequestTo("/rest.php");
    EXPECT_EQ(sent.formValue("action"), "upload_img");
    EXPECT_EQ(sent.formValue("title"), "寿险理财规划师证书");
    ASSERT_EQ(sent.filesNamed("file").size(), 1u);
    EXPECT_EQ(sent.filesNamed("file")[0].filename, "tempSelectedImage.png");
    auto received = tallyo::test::pictureFromBytes(sent.filesNamed("file")[0].content);
    ASSERT_TRUE(received);
    EXPECT_EQ(received->pixelWidth(), picture->pixelWidth()) << "the page's own picture";
    EXPECT_FALSE(std::filesystem::exists(shared)) << "the file goes once the server answered";
}

TEST_F(Showcase, TitleKeepsTo25Units) {
    auto upload = openUpload();
    // The notice shown over the page, taken away.
    auto told = [&] {
        const auto notices = ui::ProgressHUD::allForView(upload->view()->window());
        const std::string notice = notices.empty() ? "" : notices.back()->detailsLabelText().value_or("");
        // Hidden at once, so each call reports only what appeared since the one before.
        ui::ProgressHUD::hideAllForView(upload->view()->window(), false);
        return notice;
    };
    ASSERT_TRUE(ui::test::tap(upload->editTV));
    EXPECT_EQ(upload->editTV->text(), "") << "the placeholder clears on editing";
    // 24 units and one more reach exactly 25, which is still allowed and shows no notice.
    EXPECT_TRUE(ui::test::type(upload->editTV, std::string(24, 'a')));
    EXPECT_TRUE(ui::test::type(upload->editTV, "b"));
    EXPECT_EQ(told(), "");
    EXPECT_FALSE(ui::test::type(upload->editTV, "c")) << "a 26th unit";
    EXPECT_EQ(told(), "最多只能输入25个字符");
    // The limit counts UTF-16 units, not bytes.
    EXPECT_EQ(ui::utf16Length(upload->editTV->text()), 25u);
    // Leaves 25 - 3 = 22 units.
    EXPECT_TRUE(ui::test::deleteBackward(upload->editTV, 3));
    EXPECT_FALSE(ui::test::paste(upload->editTV, "四个字符")) << "22 + 4 is refused whole";
    EXPECT_EQ(told(), "最多只能输入25个字符");
    // The refused paste inserts nothing, not even the three characters that would have fitted.
    EXPECT_EQ(upload->editTV->text(), std::string(22, 'a'));
    // 22 + 3 = 25 fits. Each of these characters is one UTF-16 unit but three bytes in UTF-8, so a
    // count of bytes would give 31 and refuse the paste.
    EXPECT_TRUE(ui::test::paste(upload->editTV, "三个字"));
    EXPECT_EQ(told(), "");
    EXPECT_EQ(upload->editTV->text(), std::string(22, 'a') + "三个字");
    EXPECT_EQ(upload->editTV->returnKeyType, ui::ReturnKeyType::Done);
    // Return must not put a line break into the title.
    EXPECT_FALSE(ui::test::pressReturn(upload->editTV));
    EXPECT_EQ(upload->editTV->text().find('\n'), std::string::npos);
}

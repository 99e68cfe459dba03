// Recruiting posts: the option texts, "recruitData" in each mode, the region replacing the
// address, a template replacing name and description, the form's checks, the list's rows.
// (Deletes: ManagedListDeletesTest.)
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "microsite/MicrositeFixture.h"
#include "microsite/QHEditRecruitViewController.h"
#include "microsite/QHRecruitManageViewController.h"
#include "microsite/QHRecruitModel.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/test/Lists.h"

using tallyo::test::MicrositeFixture;
using tallyo::test::Reply;

namespace {

// Drives the recruiting form and its list with one stored post as the common record. A form opens
// either with a null record for a new post or with the stored post for a change, and that decides
// its title, its option texts and what recruitData starts from. Option choices, the region
// notification and the template callback all end up in the form's dictionary, which the checks
// before sending read. The option texts come from a shared model and are tested without a form.
const Json kPost = {{"zp_id", "501"},        {"zp_title", "保险代理人"}, {"zp_name", "保险代理人"},
                    {"zp_province", "浙江省"}, {"zp_city", "杭州市"},    {"zp_education", 2},
                    {"zp_salary", 3},        {"zp_show_date", "2026-12-08"}, {"zp_num", "10"},
                    {"zp_description", "负责客户开发"}};

class Recruiting : public MicrositeFixture {
protected:
    void SetUp() override {
        MicrositeFixture::SetUp();
        core::RunLoop::main().useVirtualClock();
    }
    std::shared_ptr<QHEditRecruitViewController> openForm(const Json& record) {
        show(std::make_shared<ui::ViewController>());
        auto form = std::make_shared<QHEditRecruitViewController>();
        // Set before the push, so the record is in place by the time the form's view is shown.
        form->dict = record;
        nav->pushViewController(form, false);
        ui::test::settle();
        return form;
    }
};

}  // namespace

TEST(RecruitOptions, TextsByValueAndOutsideTheLists) {
    const auto& model = QHRecruitModel::sharedInstance();
    // Salary values run from 1 to 8, while experience already has an entry at 0; that is why 0 is
    // empty for one and a real text for the other.
    EXPECT_EQ(model.salaryText(1), "1000元以下");
    EXPECT_EQ(model.salaryText(8), "面议");
    EXPECT_EQ(model.salaryText(0), "") << "salary 0 or missing shows nothing";
    EXPECT_EQ(model.salaryText(9), "");
    EXPECT_EQ(model.experienceText(0), "不限");
    EXPECT_EQ(model.educationText(5), "博士");
    EXPECT_EQ(model.educationText(-1), "");
    EXPECT_EQ(model.educationText(6), "");
    // The part after the bar is the education text, and a missing education reads as 0.
    EXPECT_EQ(QHRecruitManageCell::addressText(Json{{"zp_province", "浙江省"}, {"zp_city", "杭州市"}}), "浙江省杭州市|不限");
    EXPECT_EQ(QHRecruitManageCell::salaryText(Json::object()), "");
}

TEST_F(Recruiting, RecruitDataInEachMode) {
    struct Case {
        const char* what;
        // Null opens the form for a new post.
        Json record;
        std::function<void(QHEditRecruitViewController&)> edit;
        Json expected;
    } cases[] = {
        {"add, nothing touched", nullptr, [](QHEditRecruitViewController&) {}, Json::object()},
        {"add, options chosen", nullptr,
         [](QHEditRecruitViewController& form) {
             // The first argument picks the option row (0 experience, 1 salary, 2 education) and
             // the second the entry, counted from 0. Experience and education store the entry's
             // position, but salary stores position plus 1, so entry 7 becomes 8.
             form.chooseOption(0, 0);
             form.chooseOption(1, 7);
             form.chooseOption(2, 3);
         },
         {{"zp_experience", 0}, {"zp_experience_string", "不限"}, {"zp_salary", 8}, {"zp_salary_string", "面议"},
          {"zp_education", 3}, {"zp_education_string", "本科"}}},
        {"change keeps the record's keys", kPost,
         [](QHEditRecruitViewController& form) { form.chooseOption(1, 0); },
         [] {
             Json expected = kPost;
             // Entry 0 is stored as 1. Only the two salary keys differ from the record; the
             // others, the post's id among them, must come back unchanged.
             expected["zp_salary"] = 1;
             expected["zp_salary_string"] = "1000元以下";
             return expected;
         }()},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto form = openForm(c.record);
        EXPECT_EQ(form->titleString(), c.record.is_null() ? "添加职位" : "编辑招聘信息");
        c.edit(*form);
        // Compared as parsed JSON, so key order and spacing in the text do not matter.
        EXPECT_EQ(Json::parse(form->recruitData()), c.expected);
    }
}

TEST_F(Recruiting, OptionRowsShowChosenStoredOrPrompt) {
    auto add = openForm(nullptr);
    EXPECT_EQ(add->optionText(0), "请选择工作年限区间");
    EXPECT_EQ(add->optionText(1), "请选择薪资区间");
    auto change = openForm(kPost);
    EXPECT_EQ(change->optionText(1), "2000-3000元/月") << "stored salary 3 is the third entry";
    EXPECT_EQ(change->optionText(0), "不限") << "no stored experience reads as 0";
    // Education counts from 0, so the stored 2 is the third entry.
    EXPECT_EQ(change->optionText(2), "大专");

    // Choosing through the sheet.
    ASSERT_TRUE(ui::test::tapRow(*change->table, {1, 1}));
    ASSERT_TRUE(ui::test::answerSheet("面议"));
    // The dictionary holds the number, while the row shows the matching text.
    EXPECT_EQ(change->dictionary["zp_salary"], 8);
    EXPECT_EQ(change->optionText(1), "面议");
}

TEST_F(Recruiting, RegionReplacesTheAddressAndATemplateTheNameAndDescription) {
    auto form = openForm(nullptr);
    // Both fields are filled by hand first, so the checks below prove replacement and not just
    // filling.
    form->dictionary["zp_contact_place"] = "文三路90号";
    form->dictionary["zp_name"] = "我写的职位";
    // The results are read right after the post with no wait, so the form has to handle the
    // notification synchronously.
    core::NotificationCenter::defaultCenter().post(
        "NSNotification_AddRessList_GetCity",
        Json{{"province", "江苏省"}, {"provinceID", "32"}, {"city", "南京市"}, {"cityID", "3201"}});
    // Province and city are joined without a separator, and the street typed before is gone.
    EXPECT_EQ(form->dictionary["zp_contact_place"], "江苏省南京市");
    EXPECT_EQ(form->dictionary["zp_province"], "江苏省");
    form->didSelectRecruitStencilSuccess({{"title", "储备主管"}, {"description", "带领\t团队"}});
    EXPECT_EQ(form->dictionary["zp_name"], "储备主管");
    EXPECT_EQ(form->dictionary["zp_description"], "带领\t团队") << "the form gets the tabs";
    ui::test::settle();
    EXPECT_TRUE(ui::test::findByText("江苏省南京市"));
}

TEST_F(Recruiting, SubmitChecksThenSends) {
    auto form = openForm(nullptr);
    server.on("/recruitmentManage?action=add", Reply::envelope(0, "保存成功", nullptr));
    struct Step {
        const char* key;
        const char* value;
        const char* message;
    } steps[] = {
        {nullptr, nullptr, "请输入职位名称"},
        {"zp_name", "   ", "请输入职位名称"},
        {"zp_name", "代理人", "请输入职位描述"},
        {"zp_description", "负责客户开发", "请输入招聘人数"},
    };
    // The steps build on each other, since the dictionary keeps earlier values. Each valid value
    // moves the message on to the next missing field: name, then description, then headcount. A
    // name of three spaces still counts as missing.
    for (const auto& s : steps) {
        if (s.key) form->dictionary[s.key] = s.value;
        form->submitBtnClick();
        EXPECT_TRUE(ui::test::findByText(s.message)) << s.message;
        // Gives the notice time to go: the first two steps expect the same text, and one left over
        // would make the second check pass by itself.
        ui::test::advance(2);
    }
    // The route has been answering since the start, so 0 shows that no refused submit reached the
    // server.
    EXPECT_EQ(server.requestCount(), 0u);
    // The headcount only has to be present; text that is not a number passes the check.
    form->dictionary["zp_num"] = "十个";
    form->submitBtnClick();
    ASSERT_TRUE(waitForRequests("/recruitmentManage", 1));
    const auto sent = server.lastRequestTo("/recruitmentManage");
    EXPECT_EQ(sent.param("action"), "add");
    // recruitData is JSON text inside a single parameter, so it is parsed before a key is read.
    EXPECT_EQ(Json::parse(*sent.param("recruitData"))["zp_num"], "十个") << "sent as typed";
    EXPECT_EQ(sent.param("userid"), "77");
}

TEST_F(Recruiting, ListRows) {
    Json other = kPost;
    // A number here and a string in the first post; records with either kind must load.
    other["zp_id"] = 502;
    other["zp_title"] = "组训讲师";
    server.on("/recruitmentManage?action=list", Reply::envelope(0, "ok", Json::array({kPost, other})));
    auto list = std::make_shared<QHRecruitManageViewController>();
    show(list);
    ASSERT_TRUE(waitFor([&] { return list->items().size() == 2; }));
    ui::test::settle();
    EXPECT_EQ(server.lastRequestTo("/recruitmentManage").param("page"), "1");
    // The cast gives null for another cell class, which the next check catches before the labels
    // are used.
    auto row = std::dynamic_pointer_cast<QHRecruitManageCell>(list->table->cellForRow({0, 0}));
    ASSERT_TRUE(row);
    // The records carry no company, so the row takes it from the logged-in user.
    EXPECT_EQ(row->companyLabel->text(), user()->company);
    EXPECT_EQ(row->addressLabel->text(), "浙江省杭州市|大专");
    EXPECT_EQ(row->moneyLabel->text(), "2000-3000元/月");
}

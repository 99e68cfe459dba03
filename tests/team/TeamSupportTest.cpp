// The shared pieces of the team screens: A-Z sections, the shared-number test, day headers and
// fold marks.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "team/TeamSupport.h"

namespace {
// The smallest record that can be grouped: only the name is given.
Json named(const Json& name) { return {{"name", name}}; }
}  // namespace

// Names are filed by initial, Chinese ones by their pinyin, so 阿明 goes under A and 小王 under X.
// Digits, empty or missing names and Ř fall under #, which comes first whatever the input order.
TEST(TeamSections, TitlesAndOrder) {
    struct Case {
        const char* what;
        Json names;
        std::vector<std::string> titles;
        std::vector<Json> firstNames;  // each section's first record's name, in title order
    } cases[] = {
        {"digit, 阿, lower-case b", Json{"7号", "阿明", "bob"}, {"#", "A", "B"}, {"7号", "阿明", "bob"}},
        {"digit sorts before letters", Json{"bob", "阿明", "7号"}, {"#", "A", "B"}, {"7号", "阿明", "bob"}},
        {"empty name goes under #", Json{"", "阿明"}, {"#", "A"}, {"", "阿明"}},
        {"missing name goes under #", Json{nullptr, "张三"}, {"#", "Z"}, {nullptr, "张三"}},
        {"Ř is not filed under X", Json{"Řehoř", "小王"}, {"#", "X"}, {"Řehoř", "小王"}},
        {"equal initials keep their order", Json{"王明", "汪洋", "Wang"}, {"W"}, {"王明"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Json records = Json::array();
        // A null in the table stands for a record without the name key, not for a name that is
        // null.
        for (const auto& name : c.names) records.push_back(name.is_null() ? Json::object() : named(name));
        const auto sections = team::Sections::group(records);
        EXPECT_EQ(sections.titles, c.titles);
        // Bounded by both lengths because a mismatch in the titles above does not stop the test.
        for (size_t i = 0; i < c.firstNames.size() && i < sections.count(); ++i)
            EXPECT_EQ(sections.section(i)[0].value("name", Json()), c.firstNames[i]);
    }
    // The table compares first names only; this checks the whole section. All three begin with W,
    // and they keep their input order whether written in Chinese or Latin letters.
    const auto same = team::Sections::group(Json{named("王明"), named("汪洋"), named("Wang")});
    EXPECT_EQ(same.section(0), (Json{named("王明"), named("汪洋"), named("Wang")}));
}

// Numbers match only as identical text, with hyphens and spaces left in. A missing list, or a text
// where a list belongs, simply matches nothing.
TEST(TeamSections, SharedNumberTest) {
    auto phones = [](const Json& list) { return Json{{"phone", list}}; };
    struct Case {
        const char* what;
        Json first, second;
        bool same;
    } cases[] = {
        {"one number in common", phones({"13800138000", "13900139000"}), phones({"13700137000", "13900139000"}), true},
        {"no number in common", phones({"13800138000"}), phones({"13800138001"}), false},
        {"hyphens do not match digits", phones({"138-0013-8000"}), phones({"13800138000"}), false},
        {"spaces do not match digits", phones({"138 0013 8000"}), phones({"13800138000"}), false},
        {"empty list", phones(Json::array()), phones({"13800138000"}), false},
        {"no list", Json::object(), phones({"13800138000"}), false},
        {"a text instead of a list", Json{{"phone", "13800138000"}}, phones({"13800138000"}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(team::haveSamePhone(c.first, c.second), c.same);
        // Asked the other way round as well, as the answer must not depend on which record comes
        // first.
        EXPECT_EQ(team::haveSamePhone(c.second, c.first), c.same);
    }
}

// A row opens a group when its date differs from the row directly before it. For A A B B A the
// last A gets a header again, although A occurred earlier, so records have to arrive already in
// order.
TEST(TeamRows, DateHeadersAndFoldMarks) {
    Json records = Json::array();
    for (const char* date : {"A", "A", "B", "B", "A"}) records.push_back({{"date", date}, {"time", "1"}});
    std::vector<bool> headers;
    for (size_t i = 0; i < records.size(); ++i) headers.push_back(team::showsDateHeader(records, i));
    EXPECT_EQ(headers, (std::vector<bool>{true, false, true, false, true}));

    // The notice list also compares the time; a record without a date always opens a group.
    const Json notices = Json::parse(R"([{"date":"d","time":"1"},{"date":"d","time":"1"},{"date":"d","time":"2"},{"time":"2"},{"time":"2"}])");
    std::vector<bool> noticeHeaders;
    // With the time compared too, the third notice opens a group by its time alone. The last two
    // share the time 2 but have no date, so both open one.
    for (size_t i = 0; i < notices.size(); ++i) noticeHeaders.push_back(team::showsDateHeader(notices, i, true));
    EXPECT_EQ(noticeHeaders, (std::vector<bool>{true, false, true, true, true}));

    // Only 1, as a number or as text, counts as unfolded and toggles to 0. A missing mark, 0 or 2
    // counts as folded and becomes 1.
    struct Case {
        Json before;
        int after;
    } marks[] = {{Json::object(), 1}, {{{"stretchStatic", 0}}, 1}, {{{"stretchStatic", 1}}, 0}, {{{"stretchStatic", 2}}, 1},
                 {{{"stretchStatic", "1"}}, 0}};
    for (const auto& m : marks) {
        SCOPED_TRACE(m.before.dump());
        // The toggled record is returned, and the table's own stays as it was.
        const Json toggled = team::toggledStretch(m.before);
        EXPECT_EQ(toggled["stretchStatic"], m.after);
        EXPECT_EQ(team::isUnfolded(toggled), m.after != 0);
    }
}

/*
 * Exercises a SQLite-backed record store through its public calls: open, insert, fetch, update,
 * remove and replaceAll. Every test opens the same path, Test.sqlite in the app's documents
 * folder, so a second open within a test sees the rows left by the first. The row counts expected
 * here hold only if a test starts with no such file or an empty one. Calls return results that
 * carry either a value or an error, and the refusal tests check both the error and that stored
 * data is unchanged.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/stat.h>

#include "platform/core/AppHome.h"
#include "platform/store/RecordStore.h"

using store::AttributeKind;
using store::Match;
using store::RecordStore;

namespace {

// With withNote the model gains a fourth attribute at the end, which stands for a newer model
// opened on a file made with three.
store::Model personModel(bool withNote = false) {
    store::Entity person{"Person", {{"name", AttributeKind::String}, {"age", AttributeKind::Integer}, {"vip", AttributeKind::Boolean}}};
    if (withNote) person.attributes.push_back({"note", AttributeKind::String});
    return {person};
}

std::filesystem::path dbPath() { return core::AppHome::documents() / "Test.sqlite"; }

// Binary mode keeps the bytes as stored, so two reads can be compared exactly.
std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A failed open is recorded as a test failure and gives null, so a caller can stop with
// ASSERT_TRUE before using the pointer.
store::RecordStorePtr openStore(bool withNote = false) {
    auto opened = RecordStore::open(dbPath(), personModel(withNote));
    EXPECT_TRUE(opened.ok()) << (opened.ok() ? "" : opened.error());
    return opened.ok() ? opened.value() : nullptr;
}

}  // namespace

TEST(RecordStoreTest, RowsSurviveReopeningInInsertOrder) {
    {
        // This handle goes out of scope with the block, so the rows read further down come from a
        // fresh open.
        auto db = openStore();
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->insert("Person", {{"name", "甲"}, {"age", 30}, {"vip", true}}).ok());
        // The quote and parenthesis would end a string literal if the value were pasted into SQL;
        // the text must come back unchanged.
        ASSERT_TRUE(db->insert("Person", {{"name", "Robert'); DROP TABLE \"Person\";--"}}).ok());
    }
    struct stat info {};
    ASSERT_EQ(stat(dbPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600);  // the record holds a password

    auto db = openStore();
    auto rows = db->fetch("Person");
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows.value().size(), 2u);
    // Attributes left out of a record read back as null, and vip returns as true rather than 1.
    EXPECT_EQ(rows.value()[0].dump(), R"({"age":30,"name":"甲","vip":true})");
    EXPECT_EQ(rows.value()[1].dump(), R"({"age":null,"name":"Robert'); DROP TABLE \"Person\";--","vip":null})");
}

TEST(RecordStoreTest, UpdateRemoveAndReplaceByMatch) {
    auto db = openStore();
    ASSERT_TRUE(db->insert("Person", {{"name", "a"}, {"age", 1}}));
    ASSERT_TRUE(db->insert("Person", {{"name", "b"}, {"age", 2}}));
    // No name is given, so this is the one row that the null match below can find.
    ASSERT_TRUE(db->insert("Person", {{"age", 3}}));

    auto changed = db->update("Person", Match{"name", "a"}, "age", 10);
    ASSERT_TRUE(changed.ok());
    EXPECT_EQ(changed.value(), 1);
    EXPECT_EQ(db->update("Person", Match{"name", nullptr}, "name", "c").value(), 1);  // null matches no value
    EXPECT_EQ(db->fetch("Person", Match{"name", "c"}).value().at(0)["age"], 3);
    EXPECT_EQ(db->fetch("Person", Match{"name", "a"}).value().at(0)["age"], 10);
    EXPECT_EQ(db->remove("Person", Match{"name", "b"}).value(), 1);
    EXPECT_EQ(db->fetch("Person").value().size(), 2u);

    // Rows a (age 10) and c (age 3) are left at this point; both give way to the single new
    // record.
    ASSERT_TRUE(db->replaceAll("Person", {{"name", "only"}}).ok());
    auto rows = db->fetch("Person").value();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["name"], "only");
    EXPECT_EQ(db->remove("Person").value(), 1);
    EXPECT_TRUE(db->fetch("Person").value().empty());
}

TEST(RecordStoreTest, RefusesNamesAndValuesOutsideTheModel) {
    auto db = openStore();
    ASSERT_TRUE(db->insert("Person", {{"name", "kept"}}));
    // The calls run while the array is built, so all six have finished before the first result is
    // checked.
    struct Case {
        const char* what;
        core::Result<void> result;
    } cases[] = {
        {"unknown entity", db->insert("Nobody", {{"name", "x"}})},
        {"unknown attribute", db->insert("Person", {{"name", "x"}, {"name\" TEXT); --", 1}})},
        {"number for a text", db->insert("Person", {{"name", 5}})},
        {"text for a number", db->insert("Person", {{"age", "5"}})},
        {"record not an object", db->insert("Person", Json::array({1}))},
        {"replace with a bad record", db->replaceAll("Person", {{"age", "x"}})},
    };
    for (auto& c : cases) EXPECT_FALSE(c.result.ok()) << c.what;
    EXPECT_FALSE(db->update("Person", std::nullopt, "age; DROP TABLE Person", 1).ok());
    EXPECT_FALSE(db->update("Person", Match{"nope", 1}, "age", 1).ok());
    EXPECT_FALSE(db->fetch("Person", Match{"name", Json::object()}).ok());
    EXPECT_FALSE(db->remove("Person", Match{"name", Json::array()}).ok());
    // A refused replace leaves the rows it would have deleted.
    auto rows = db->fetch("Person").value();
    // A single row also shows that none of the refused inserts stored anything.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["name"], "kept");
}

TEST(RecordStoreTest, ColumnsAddedToTheModelAreAddedToAnOlderFile) {
    // The store is a temporary that goes away at the end of this statement, before the wider model
    // opens the file.
    ASSERT_TRUE(openStore()->insert("Person", {{"name", "old"}}));
    auto db = openStore(/*withNote=*/true);
    ASSERT_TRUE(db);
    auto rows = db->fetch("Person").value();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["name"], "old");
    EXPECT_TRUE(rows[0]["note"].is_null());
    EXPECT_TRUE(db->update("Person", std::nullopt, "note", "new").ok());
}

TEST(RecordStoreTest, AFileThatIsNoDatabaseIsReportedAndKept) {
    std::string garbage = "this is not a database, but somebody's data";
    garbage += std::string(5000, 'x');
    struct Case {
        const char* what;
        // Preparation is deferred because both cases use the same path, which must be cleared
        // before each one.
        std::function<void()> prepare;
    } cases[] = {
        {"text file", [&] { std::ofstream(dbPath(), std::ios::binary) << garbage; }},
        {"directory", [&] { std::filesystem::create_directories(dbPath()); }},
    };
    for (auto& c : cases) {
        std::error_code ec;
        std::filesystem::remove_all(dbPath(), ec);
        c.prepare();
        // A directory has no bytes to compare, so before stays empty and the comparison below is
        // skipped for it.
        auto before = std::filesystem::is_regular_file(dbPath()) ? fileBytes(dbPath()) : std::string();
        auto opened = RecordStore::open(dbPath(), personModel());
        EXPECT_FALSE(opened.ok()) << c.what;
        if (!opened.ok()) {
            EXPECT_NE(opened.error().find("Test.sqlite"), std::string::npos) << opened.error();
        }
        if (!before.empty()) {
            EXPECT_EQ(fileBytes(dbPath()), before) << c.what;
        }
    }
}

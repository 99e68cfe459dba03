// The local caches: list caches by key, the opened-articles list with its cap, upload JPEGs,
// and files that cannot be read kept aside rather than overwritten.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "foundation/Unity.h"
#include "platform/core/AppHome.h"
#include "platform/core/Files.h"
#include "platform/core/Plist.h"
#include "platform/render/Image.h"
#include "support/TestHygiene.h"

namespace fs = std::filesystem;

namespace {

// Exercises the cache functions of Unity against real files in the caches and temporary folders.
// The tests write through Unity, then read back either through it or straight from disk, which
// shows what a caller gets as well as what the file holds. The helpers plant raw bytes, build id
// ranges and pictures, and find the files set aside beside a cache. Where old content matters, a
// test writes it first.
std::vector<fs::path> keptAside(const fs::path& file) {
    std::vector<fs::path> found;
    // The folder has to exist, as the iterator throws otherwise; the callers have written a file
    // there before they ask. Searching with rfind from position 0 matches a prefix only, so
    // listCaches.plist itself is not counted.
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        if (entry.path().filename().string().rfind(file.filename().string() + ".corrupt-", 0) == 0)
            found.push_back(entry.path());
    return found;
}

void writeBytes(const fs::path& path, const std::string& bytes) {
    // An ofstream creates no folders, and without this the write would fail silently.
    fs::create_directories(path.parent_path());
    // The unnamed stream closes at the end of the statement, so the bytes are on disk before the
    // caller reads them.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Both ends are included: numbers(21, 500) holds 480 ids. A start past the end gives an empty
// array.
Json numbers(int64_t from, int64_t to) {
    Json ids = Json::array();
    for (int64_t i = from; i <= to; ++i) ids.push_back(i);
    return ids;
}

// A photo as the picker hands it over: one pixel per point.
ui::ImagePtr solidImage(double width, double height) {
    return render::Image::filled({width, height}, 1, ui::Color::rgb(0x0088fb));
}

}  // namespace

TEST(UnityTest, FilesLiveInTheCachesFolder) {
    EXPECT_EQ(fs::path(Unity::findListCachesFilePath()), core::AppHome::caches() / "listCaches.plist");
    EXPECT_EQ(fs::path(Unity::findReadedArtsFilePath()), core::AppHome::caches() / "readedArts.plist");
}

TEST(UnityTest, ListCachesByKey) {
    // A key that was never written reads as an empty array, not as null, so callers can loop over
    // the result directly.
    EXPECT_EQ(Unity::cacheObjectForKey("infoList"), Json::array());  // fresh installation

    // The records mix an integer, a fraction, a boolean and non-ASCII text, and differ in their
    // keys; all of it has to come back equal from the property list.
    const Json info = Json::parse(R"([{"a_id": 7, "title": "养老规划", "score": 4.5, "hot": true}, {"a_id": 8}])");
    const Json top = Json::parse(R"({"list": [{"imgurl": "http://127.0.0.1/a.jpg"}]})");
    EXPECT_TRUE(Unity::writeFileWithObject(info, "infoList"));
    EXPECT_TRUE(Unity::writeFileWithObject(top, "infoTop"));
    EXPECT_EQ(Unity::cacheObjectForKey("infoList"), info);
    EXPECT_EQ(Unity::cacheObjectForKey("infoTop"), top);
    EXPECT_EQ(Unity::cacheObjectForKey("videoList"), Json::array());

    // An empty list replaces the older one: an empty answer is cached as such.
    EXPECT_TRUE(Unity::writeFileWithObject(Json::array(), "infoList"));
    EXPECT_EQ(Unity::cacheObjectForKey("infoList"), Json::array());
    // Both keys live in one file, so replacing one entry must carry the other over.
    EXPECT_EQ(Unity::cacheObjectForKey("infoTop"), top);
}

TEST(UnityTest, RecordsWithANullAreRefusedAndTheOldCacheStays) {
    const Json good = Json::parse(R"([{"p_id": 1, "name": "安心宝"}])");
    ASSERT_TRUE(Unity::writeFileWithObject(good, "hotProductList"));
    // Compared as raw bytes, so a refusal that still touched the content of the file would show.
    const auto before = core::readFile(Unity::findListCachesFilePath()).value();
    // The null sits in a record's field, in a nested array and at the top, so a check of the
    // outermost level alone would not be enough.
    for (const char* bad : {R"([{"p_id": 2, "name": null}])", R"({"list": [[null]]})", "null"}) {
        EXPECT_FALSE(Unity::writeFileWithObject(Json::parse(bad), "hotProductList")) << bad;
        EXPECT_EQ(core::readFile(Unity::findListCachesFilePath()).value(), before) << bad;
    }
    EXPECT_EQ(Unity::cacheObjectForKey("hotProductList"), good);
}

TEST(UnityTest, UnreadableCacheFileReadsEmptyAndIsKeptAsideOnTheNextWrite) {
    const fs::path path = Unity::findListCachesFilePath();
    // Two ways to be unreadable: bytes that are no property list, and a valid one whose root is an
    // array, which has no keys to look up.
    for (const std::string& bad : {std::string("not a plist"), core::plistXml(Json::array({1, 2}))}) {
        writeBytes(path, bad);
        EXPECT_EQ(Unity::cacheObjectForKey("infoList"), Json::array());
        EXPECT_TRUE(keptAside(path).empty());  // reading leaves it where it is
        // The write succeeds all the same: the old file moves aside and a new one starts with this
        // entry alone.
        EXPECT_TRUE(Unity::writeFileWithObject(Json::array({"a"}), "infoList"));
        EXPECT_EQ(Unity::cacheObjectForKey("infoList"), Json::array({"a"}));
        auto aside = keptAside(path);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(core::readFile(aside[0]).value(), bad);
        // Without this the next round would find the first round's copy and fail the check that
        // reading sets nothing aside.
        fs::remove(aside[0]);
    }
}

TEST(UnityTest, CacheWritesLeaveNoTemporaryFiles) {
    // Three different keys, so the listing below would also reveal a file made per key.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Unity::writeFileWithObject(Json::array({i}), "k" + std::to_string(i)));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(core::AppHome::caches())) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"listCaches.plist"});
}

TEST(UnityTest, OpenedArticlesKeepAtMostFiveHundredIds) {
    const fs::path path = Unity::findReadedArtsFilePath();
    // The trim happens only when the new id would pass 500. With 499 stored the result is exactly
    // 500 and nothing goes. With 500 stored, ids 1 to 20 go, and 480 plus the new one make 481.
    // With 600 stored, 120 go, which again leaves 480 plus one.
    struct Case {
        const char* what;
        Json stored;     // null: no file
        Json expected;   // the file afterwards
    } cases[] = {
        {"first article", nullptr, Json::array({9001})},
        {"below the cap", Json::array({1, 2}), Json::array({1, 2, 9001})},
        {"499 stored", numbers(1, 499), [] { auto e = numbers(1, 499); e.push_back(9001); return e; }()},
        {"500 stored: the 20 oldest go", numbers(1, 500), [] { auto e = numbers(21, 500); e.push_back(9001); return e; }()},
        {"over the cap from elsewhere", numbers(1, 600), [] { auto e = numbers(121, 600); e.push_back(9001); return e; }()},
        {"the same id twice is kept", Json::array({9001}), Json::array({9001, 9001})},
    };
    for (const auto& c : cases) {
        // Each case starts without the file of the one before; the first case depends on there
        // being none.
        fs::remove(path);
        if (!c.stored.is_null()) {
            ASSERT_TRUE(core::writePlistAtomically(path, c.stored).ok());
        }
        EXPECT_TRUE(Unity::markArticleReaded(9001)) << c.what;
        auto stored = core::readPlist(path);
        ASSERT_TRUE(stored.ok()) << c.what;
        EXPECT_EQ(stored.value(), c.expected) << c.what;
        EXPECT_LE(stored.value().size(), Unity::kReadedArtsLimit) << c.what;
        EXPECT_TRUE(Unity::isArticleReaded(9001)) << c.what;
    }
    // What the oldest ids dropped at the cap leave readable.
    ASSERT_TRUE(core::writePlistAtomically(path, numbers(1, 500)).ok());
    ASSERT_TRUE(Unity::markArticleReaded(9002));
    // Adding 9002 to the ids 1 to 500 drops 1 to 20, so 20 and 21 lie on either side of the cut.
    EXPECT_FALSE(Unity::isArticleReaded(20));
    EXPECT_TRUE(Unity::isArticleReaded(21));
    EXPECT_TRUE(Unity::isArticleReaded(500));
}

TEST(UnityTest, OpenedArticlesFromAnUnreadableFile) {
    const fs::path path = Unity::findReadedArtsFilePath();
    writeBytes(path, "\x00\x01garbage");
    EXPECT_FALSE(Unity::isArticleReaded(5));
    EXPECT_TRUE(Unity::markArticleReaded(5));
    EXPECT_EQ(core::readPlist(path).value(), Json::array({5}));
    EXPECT_EQ(keptAside(path).size(), 1u);
    // Ids stored as another kind never match.
    ASSERT_TRUE(core::writePlistAtomically(path, Json::array({"5", 6.5})).ok());
    EXPECT_FALSE(Unity::isArticleReaded(5));
}

TEST(UnityTest, UploadFilesAreReducedJpegsInTheTemporaryFolder) {
    // One picture is wider than 640, one narrower and one exactly at it.
    const std::vector<ui::ImagePtr> images{solidImage(1280, 960), solidImage(300, 200), solidImage(640, 100)};
    const auto paths = Unity::getImagePathsWith(images);
    ASSERT_EQ(paths.size(), 3u);
    for (size_t i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(fs::path(paths[i]), core::AppHome::tmp() / ("selectImg-" + std::to_string(i) + ".jpg"));
        auto bytes = core::readFile(paths[i]);
        ASSERT_TRUE(bytes.ok()) << i;
        EXPECT_EQ(bytes.value().substr(0, 3), std::string("\xFF\xD8\xFF")) << i;  // JPEG
        auto read = tallyo::test::pictureFromBytes(bytes.value());
        ASSERT_TRUE(read) << i;
        EXPECT_LE(read->size().width, 640.0) << i;
    }
    // 1280 is halved to 640, while 300 stays as it is: small pictures are not enlarged. The
    // tolerance of one pixel leaves room for rounding.
    EXPECT_NEAR(render::Image::fromFile(paths[0])->size().width, 640.0, 1.0);
    EXPECT_NEAR(render::Image::fromFile(paths[1])->size().width, 300.0, 1.0);

    // A shorter batch with a missing picture: its name gets no file, and the earlier batch's
    // photo at that place is gone rather than sent again.
    const auto second = Unity::getImagePathsWith({solidImage(100, 100), nullptr});
    // There is one path for each picture passed in, even for a null one, so positions match the
    // input, and a path alone does not mean that its file exists.
    ASSERT_EQ(second.size(), 2u);
    EXPECT_TRUE(fs::exists(second[0]));
    EXPECT_EQ(second[1], paths[1]);
    EXPECT_FALSE(fs::exists(second[1]));
    EXPECT_TRUE(Unity::getImagePathsWith({}).empty());
}

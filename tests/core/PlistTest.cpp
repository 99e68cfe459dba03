/*
 * Checks the conversion between Json values and property lists, and the file functions built on
 * it. Values go out through plistXml or writePlistAtomically and come back through parsePlist or
 * readPlist, and must be equal after the trip. Other tests feed the parser hand-made, damaged or
 * hostile bytes, where an error is the right answer and a crash is not. Helpers build binary
 * plists byte by byte, because the shapes they need, such as cycles and references past the table,
 * have no Json value to write them from.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <plist/plist.h>
#include <random>
#include <sys/stat.h>

#include "platform/core/AppHome.h"
#include "platform/core/Files.h"
#include "platform/core/Plist.h"

namespace fs = std::filesystem;

namespace {

// Json::binary makes a data value; a plain vector of uint8_t would turn into an array of numbers.
Json bytes(std::initializer_list<uint8_t> list) { return Json::binary(std::vector<uint8_t>(list)); }

// A binary plist of one-member arrays: object i holds object refs[i], or nothing when -1.
std::string arrayChain(const std::vector<int>& refs) {
    // Marker A0 is an empty array and A1 an array of one, followed by a four-byte reference, high
    // byte first. For {1, -1}, object 0 takes five bytes at offset 8, object 1 takes one byte at
    // 13, and the offset table starts at 14. Nothing checks the references, so a caller can make
    // cycles or point past the table.
    std::string body = "bplist00";
    std::vector<uint32_t> offsets;
    for (int ref : refs) {
        // Taken before the object's bytes are added, so that entry i of the table points at the
        // marker of object i.
        offsets.push_back(uint32_t(body.size()));
        if (ref < 0) {
            body += '\xA0';
            continue;
        }
        body += '\xA1';
        for (int shift = 24; shift >= 0; shift -= 8) body += char((uint32_t(ref) >> shift) & 0xff);
    }
    uint64_t table = body.size();
    for (uint32_t offset : offsets)
        for (int shift = 24; shift >= 0; shift -= 8) body += char((offset >> shift) & 0xff);
    // The 32-byte trailer: six zero bytes, the size of an offset and of a reference (four each),
    // then three eight-byte numbers: the object count, the index of the root object (0) and the
    // position of the offset table.
    body += std::string(6, '\0');
    body += '\x04';
    body += '\x04';
    for (uint64_t value : {uint64_t(refs.size()), uint64_t(0), table})
        for (int shift = 56; shift >= 0; shift -= 8) body += char((value >> shift) & 0xff);
    return body;
}

// The count includes the empty array at the centre: three levels give the references {1, 2, -1},
// and one level gives just {-1}.
std::string nestedArrays(int levels) {
    std::vector<int> refs;
    for (int i = 0; i + 1 < levels; ++i) refs.push_back(i + 1);
    refs.push_back(-1);
    return arrayChain(refs);
}

// `leaf` inside `levels` one-member arrays.
Json inArrays(Json leaf, int levels) {
    // Each round wraps the result of the last, so two levels around x give [[x]] and zero levels
    // give x itself.
    for (int i = 0; i < levels; ++i) leaf = Json::array({std::move(leaf)});
    return leaf;
}

// Gives the permission bits alone. The struct starts zeroed, so a failed stat yields 0, which
// equals none of the modes the tests expect.
unsigned modeOf(const fs::path& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mode & 0777;
}

}  // namespace

// Writes each value to a file and reads it back. The rows with tag names matter most: a null or a
// text with NUL characters is stored as a small tagged dictionary, so a real object of the same
// shape must be written differently or it would come back as something else.
TEST(PlistTest, EveryKindSurvivesAWriteAndARead) {
    struct Case {
        const char* name;
        Json value;
    };
    // The large integer is 2^53 + 1, which a double cannot hold, so it would change if integers
    // passed through one. 3.25 is exact in binary and can be compared for equality. Texts with NUL
    // characters are given a length, since a bare literal would end at the first one.
    const Case cases[] = {
        {"text with Chinese and markup", "选择公司 <&> \"q\""},
        {"empty text", ""},
        {"negative integer", -42},
        {"large integer", int64_t(9007199254740993)},
        {"real", 3.25},
        {"booleans", Json::array({true, false})},
        {"data", bytes({0, 1, 2, 0xff})},
        {"empty data", Json::binary({})},
        {"date", core::plistDate(1457773500)},
        {"null inside a record", Json{{"c_name", nullptr}, {"c_id", 3}}},
        {"nested", Json{{"list", Json::array({Json::object(), Json::array(), Json{{"a", Json::array({1, "b"})}}})}}},
        // What the file has no kind for, and objects that look like how it stores those.
        {"text with NUL characters", std::string("a\0b\0", 4)},
        {"key and text of control characters and bytes that are not UTF-8", Json{{"k\x01\xff", "a\x01\x7f\xff"}}},
        {"server object like a date", Json{{"$date", 5}}},
        {"server object like a date with a fraction", Json{{"$date", 1.5}}},
        {"server object like a null", Json{{"$null", true}}},
        {"server object like a null, false", Json{{"$null", false}}},
        {"object like an escaped null", Json{{"$$null", true}}},
        {"object like a stored text", Json{{"$string", bytes({1, 0})}}},
        {"object like an escaped stored text", Json{{"$$$string", Json::binary({})}}},
        {"tag names holding other kinds", Json{{"$null", std::string("\0", 1)}, {"$string", "t"}}},
        {"one-member tag names holding other kinds", Json::array({Json{{"$null", "x"}}, Json{{"$string", core::plistDate(0)}}})},
        {"keys that only start like tags", Json{{"$nullx", true}, {"$", false}, {"", bytes({2})}}},
        // Under the root's "value", 254 arrays deep: the file's 256th level is the dictionary
        // that holds the null or the text, the deepest a file is read back with.
        {"a null as deep as a file is read back", inArrays(nullptr, 254)},
        {"a text with NUL characters as deep as a file is read back", inArrays(std::string("a\0b", 3), 254)},
        {"empty containers as deep as a file is read back", inArrays(Json::array({Json::array(), Json::object()}), 254)},
    };
    fs::path file = core::AppHome::tmp() / "kinds.plist";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The value sits under a key because the root is a dictionary here; that dictionary is
        // itself the first level when depth is counted.
        Json root{{"value", c.value}};
        EXPECT_TRUE(core::fitsInPlist(root));
        // All rows share one path, so going on after a failed write would read back the value of
        // an earlier row.
        ASSERT_TRUE(core::writePlistAtomically(file, root).ok());
        auto read = core::readPlist(file);
        ASSERT_TRUE(read.ok()) << read.error();
        EXPECT_EQ(read.value(), root);
    }
}

TEST(PlistTest, DatesAreStoredAsPlistDates) {
    // 978307200 is the start of 2001 in UTC, counted in seconds from 1970, so one day of 86400
    // seconds more must print as 2 January.
    std::string xml = core::plistXml(Json{{"when", core::plistDate(978307200 + 86400)}});
    EXPECT_NE(xml.find("<date>2001-01-02T00:00:00Z</date>"), std::string::npos) << xml;
    EXPECT_TRUE(core::isPlistDate(core::plistDate(5)));
    EXPECT_DOUBLE_EQ(core::plistDateSeconds(core::plistDate(12.5)), 12.5);
    // Nothing JSON text can make is a date: neither an object {"$date": n} nor data.
    EXPECT_FALSE(core::isPlistDate(Json{{"$date", 12.5}}));
    EXPECT_FALSE(core::isPlistDate(bytes({0, 0, 0, 0, 0, 0, 0, 0})));
    // Asking a value that is not a date for its seconds gives 0, not the number inside the object.
    EXPECT_DOUBLE_EQ(core::plistDateSeconds(Json{{"$date", 12.5}}), 0.0);
}

// Reads bodies spelled out by hand rather than made by the writer. A change made to writer and
// reader together could still pass the round trip above, but fails here if files already stored
// would read differently.
TEST(PlistTest, StoredFilesReadAsTheyAlwaysHave) {
    auto xml = [](const std::string& body) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body + "\n</plist>\n";
    };
    // A $null dictionary reads as null whether it holds true or false, while a $date dictionary
    // stays an ordinary object, because real dates have their own element. AQI= is the base64 form
    // of the bytes 1 and 2.
    struct Case {
        const char* name;
        std::string body;
        Json value;
    } cases[] = {
        {"a stored null", "<dict><key>c_name</key><dict><key>$null</key><true/></dict></dict>", Json{{"c_name", nullptr}}},
        {"a null with false", "<array><dict><key>$null</key><false/></dict></array>", Json::array({nullptr})},
        {"a date", "<array><date>2001-01-02T00:00:00Z</date></array>", Json::array({core::plistDate(978307200 + 86400)})},
        {"data", "<array><data>AQI=</data></array>", Json::array({bytes({1, 2})})},
        {"a dictionary with a $date number", "<dict><key>$date</key><integer>5</integer></dict>", Json{{"$date", 5}}},
        {"a record", "<dict><key>userid</key><integer>7</integer><key>name</key><string>王</string></dict>",
         Json{{"userid", 7}, {"name", "王"}}},
    };
    for (const auto& c : cases) {
        auto parsed = core::parsePlist(xml(c.body));
        ASSERT_TRUE(parsed.ok()) << c.name << ": " << parsed.error();
        EXPECT_EQ(parsed.value(), c.value) << c.name;
    }
}

// A value the file could not give back is refused before anything is written: the file keeps
// what it held and stays readable.
TEST(PlistTest, WhatAFileCouldNotGiveBackIsRefusedAtWrite) {
    struct Case {
        const char* name;
        Json value;
    };
    // The root dictionary is level 1, so 255 arrays reach level 256 and the dictionary that stores
    // the null or the NUL text would be level 257. A plain text needs no dictionary of its own, so
    // it takes 256 arrays to go one level too deep.
    const Case cases[] = {
        {"a key with a NUL character", {{"list", Json::array({Json{{std::string("a\0b", 3), 1}}})}}},
        // One level past the deepest a file is read back with (see the rows of the table above).
        {"a null one level too deep", {{"value", inArrays(nullptr, 255)}}},
        {"a text with NUL characters one level too deep", {{"value", inArrays(std::string("a\0b", 3), 255)}}},
        {"a text one level too deep", {{"value", inArrays("text", 256)}}},
    };
    fs::path file = core::AppHome::tmp() / "refused.plist";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts without a file, so that the first refusal can show that it creates none,
        // not even an empty one.
        fs::remove(file);
        EXPECT_FALSE(core::fitsInPlist(c.value));
        EXPECT_FALSE(core::writePlistAtomically(file, c.value).ok());
        EXPECT_FALSE(fs::exists(file));

        // The second half repeats the refusal over a good file, which must still hold its old
        // content afterwards.
        const Json kept = Json::array({"kept"});
        ASSERT_TRUE(core::writePlistAtomically(file, kept).ok());
        EXPECT_FALSE(core::writePlistAtomically(file, c.value).ok());
        auto read = core::readPlist(file);
        ASSERT_TRUE(read.ok()) << read.error();
        EXPECT_EQ(read.value(), kept);
    }
}

TEST(PlistTest, ReadsBinaryPlists) {
    // Built with libplist directly, so the parser meets a binary file that this project's writer
    // had no part in. The dictionary takes over the nodes set into it, and the one plist_free
    // below releases them all.
    plist_t dict = plist_new_dict();
    plist_dict_set_item(dict, "account", plist_new_string("13800138000"));
    plist_dict_set_item(dict, "count", plist_new_uint(7));
    char* bin = nullptr;
    uint32_t length = 0;
    plist_to_bin(dict, &bin, &length);
    // Copied with its length, because binary plists contain zero bytes, and copied before the
    // buffer is freed.
    std::string data(bin, length);
    plist_to_bin_free(bin);
    plist_free(dict);

    auto parsed = core::parsePlist(data);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(parsed.value(), (Json{{"account", "13800138000"}, {"count", 7}}));
}

TEST(PlistTest, MalformedInputGivesAnErrorNotACrash) {
    // 20000 arrays opened and never closed: a parser that recursed without a limit could run out
    // of stack before it noticed the missing end.
    std::string deep;
    for (int i = 0; i < 20000; ++i) deep += "<array>";
    // The length 49 keeps the text after the NUL byte in that row. The two rows below it spell the
    // NUL as a character reference, which must be refused just like the raw byte.
    const std::string cases[] = {
        "",
        "not a plist at all",
        "{\"json\": true}",
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key>",
        "<plist version=\"1.0\"><dict><key>a</key><string>b</string>",
        "<plist version=\"1.0\">" + deep,
        std::string("<plist version=\"1.0\"><string>a\0b</string></plist>", 49),
        "<plist version=\"1.0\"><dict><key>a&#0;b</key><string>x</string></dict></plist>",
        "<plist version=\"1.0\"><string>a&#x0000;b</string></plist>",
        "bplist00",
        "bplist00\xd1\x01\x02\x51\x61\x51\x62\x08\x0b\xff\xff\xff\xff\x00\x00\x00\x00\x00\x00\x01\x01",
        std::string("bplist00") + std::string(64, '\xff'),
    };
    for (const auto& text : cases) {
        // Cut short because the nested row is over 140000 characters long.
        SCOPED_TRACE(text.substr(0, 60));
        EXPECT_FALSE(core::parsePlist(text).ok());
    }
}

TEST(PlistTest, BinaryNestingIsBoundedAndCyclesAreRefused) {
    auto modest = core::parsePlist(nestedArrays(100));
    ASSERT_TRUE(modest.ok()) << modest.error();
    // Counting starts at 1 for the outermost array and follows the first member down to the empty
    // one, so the depth read back can be compared with the depth asked for.
    const Json* inner = &modest.value();
    int levels = 1;
    while (!inner->empty()) {
        inner = &(*inner)[0];
        ++levels;
    }
    EXPECT_EQ(levels, 100);

    // So many objects need references wider than two bytes, which is why arrayChain writes four.
    EXPECT_FALSE(core::parsePlist(nestedArrays(100000)).ok()) << "would overflow the stack";
    // Object 0 holds object 1, which holds object 0 again; following the references without a
    // check would never end.
    EXPECT_FALSE(core::parsePlist(arrayChain({1, 0})).ok()) << "an array holding its holder";
    EXPECT_FALSE(core::parsePlist(arrayChain({0})).ok()) << "an array holding itself";
    EXPECT_FALSE(core::parsePlist(arrayChain({5, -1})).ok()) << "a reference past the table";
}

TEST(PlistTest, WritesReplaceTheFileAtomicallyAndOwnerOnly) {
    // The test does not make this folder: the writer has to, and its mode is checked below along
    // with the file's.
    fs::path folder = core::AppHome::documents() / "u1";
    fs::path file = folder / "message.plist";
    ASSERT_TRUE(core::writePlistAtomically(file, Json::array({"first"})).ok());
    ASSERT_TRUE(core::writePlistAtomically(file, Json::array({"second"})).ok());
    EXPECT_EQ(core::readPlist(file).value(), Json::array({"second"}));
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(modeOf(folder), 0700u);
    // Two writes must leave message.plist as the only entry.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++entries;
    EXPECT_EQ(entries, 1) << "no temporary file is left behind";
}

TEST(PlistTest, MissingFileAndUnwritablePlaceAreErrors) {
    EXPECT_FALSE(core::readPlist(core::AppHome::tmp() / "absent.plist").ok());
    // A regular file stands where a folder is needed, so the write fails whatever rights the test
    // runs with; a folder without write permission would not stop root.
    fs::path blocker = core::AppHome::tmp() / "blocker";
    std::ofstream(blocker) << "x";
    EXPECT_FALSE(core::writePlistAtomically(blocker / "inside.plist", Json::object()).ok());
}

TEST(PlistTest, MoveAsideKeepsTheBytesUnderANewName) {
    fs::path file = core::AppHome::tmp() / "broken.plist";
    std::ofstream(file) << "broken";
    fs::path aside = core::moveAside(file);
    ASSERT_FALSE(aside.empty());
    // The file is renamed, not copied: the old path must be free for a new file while the bytes
    // live on under the new name.
    EXPECT_FALSE(fs::exists(file));
    EXPECT_NE(aside.filename().string().find("broken.plist.corrupt-"), std::string::npos);
    EXPECT_EQ(core::readFile(aside).value(), "broken");
}

// Damages a good plist at random and parses the result, thousands of times in each format. Whether
// a damaged text parses does not matter; the test passes as long as nothing crashes.
TEST(PlistTest, DamagedFilesNeverCrashTheReader) {
    Json record{{"userid", 7},      {"c_name", "选择公司"}, {"list", Json::array({1.5, true, "x", Json::object()})},
                {"blob", bytes({1, 2})}, {"when", core::plistDate(1457773500)}};
    std::string xml = core::plistXml(record);
    // libplist turns the same XML into the binary form, so both formats start from one record.
    plist_t root = nullptr;
    plist_from_xml(xml.data(), uint32_t(xml.size()), &root);
    char* bin = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bin, &length);
    std::string binary(bin, length);
    plist_to_bin_free(bin);
    plist_free(root);

    // The seed is fixed and the standard defines the generator's output, so a crash comes back at
    // the same round on the next run.
    std::mt19937 random(20261212);
    for (const std::string& original : {xml, binary}) {
        for (int round = 0; round < 3000; ++round) {
            std::string damaged = original;
            int edits = 1 + int(random() % 4);
            for (int e = 0; e < edits; ++e) {
                size_t at = random() % damaged.size();
                // An edit overwrites one byte, erases one to eight, or cuts off all that follows
                // the chosen byte. An erase near the end simply stops at the end.
                switch (random() % 3) {
                case 0: damaged[at] = char(random()); break;
                case 1: damaged.erase(at, 1 + random() % 8); break;
                default: damaged.resize(at + 1); break;
                }
                // An erase can remove the last byte, and the next edit would then take a remainder
                // by zero.
                if (damaged.empty()) damaged = "x";
            }
            auto parsed = core::parsePlist(damaged);
            // Whatever the parser accepts must also pass through the writer without a crash.
            if (parsed.ok()) core::plistXml(parsed.value());
        }
    }
}

// Contact records for the customer and team imports.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/Contacts.h"
#include "platform/core/AppHome.h"
#include "platform/core/Crypto.h"
#include "platform/core/Files.h"
#include "platform/core/RunLoop.h"
#include "platform/services/AddressBook.h"
#include "support/Waits.h"

extern "C" char** environ;

namespace {

void writeBook(const std::string& text) { std::ofstream(services::AddressBook::path()) << text; }

namespace fs = std::filesystem;

fs::path photoFolder() { return core::AppHome::caches() / "ContactPhotos"; }

// A card with a mobile number and, unless empty, a picture of these bytes.
std::string card(int number, const std::string& photo) {
    std::string text = "BEGIN:VCARD\nN:客户" + std::to_string(number) + ";;;;\nTEL:138000000" + std::to_string(10 + number) + "\n";
    if (!photo.empty()) text += "PHOTO;ENCODING=b;TYPE=JPEG:" + core::base64Encode(photo) + "\n";
    return text + "END:VCARD\n";
}

// The bytes of each file in the photo folder.
std::multiset<std::string> folderHolds() {
    std::multiset<std::string> held;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(photoFolder(), error)) held.insert(core::readFile(entry.path()).value());
    return held;
}

}  // namespace

TEST(Contacts, KeepsPeopleWithMobileNumbersOnly) {
    writeBook(
        "BEGIN:VCARD\nN:张;三;;;\nTEL:010-12345678\nTEL:+86 138-1234-5678\nEND:VCARD\n"  // landline dropped
        "BEGIN:VCARD\nN:Landline;Only;;;\nTEL:010-12345678\nEND:VCARD\n"                 // left out
        "BEGIN:VCARD\nORG:保险公司\nTEL:8613912345678\nTEL:15412345678\nEND:VCARD\n"      // 154 refused
        "BEGIN:VCARD\nTEL:137 0000 1111\nPHOTO;ENCODING=b:/9j/\nEND:VCARD\n"              // named by number
        "BEGIN:VCARD\nN:;Amy;;;\nTEL:1381234567\nEND:VCARD\n");                             // 10 digits
    Json items = getPersonItem();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]["name"], "张三");
    EXPECT_EQ(items[0]["phone"], Json::parse(R"(["13812345678"])"));
    EXPECT_EQ(items[0]["avatar"], "");
    EXPECT_EQ(items[0]["static"], 0);
    EXPECT_EQ(items[1]["name"], "保险公司");
    EXPECT_EQ(items[1]["phone"], Json::parse(R"(["13912345678"])"));
    EXPECT_EQ(items[2]["name"], "13700001111");
    auto photo = core::readFile(items[2]["avatar"].get<std::string>());
    ASSERT_TRUE(photo.ok());
    EXPECT_EQ(photo.value(), "\xff\xd8\xff");
}

TEST(Contacts, NamesAPersonByNameThenFullNameThenOrganisationThenNumber) {
    // More pictures than wait at once for the writer: the read waits for it, and each contact
    // still gets its own.
    std::vector<std::string> many;
    for (int i = 0; i < 40; ++i) many.push_back("\xff\xd8\xff\xe0many" + std::to_string(i));
    struct Case {
        const char* label;
        const char* lines;
        const char* name;
    } cases[] = {
        {"family and given name", "N:张;三;;;\nFN:张三丰\nORG:保险公司\n", "张三"},
        {"FN alone", "FN:张三\n", "张三"},
        {"an empty N: FN before the organisation", "N:;;;;\nFN:李四\nORG:保险公司\n", "李四"},
        {"an N of spaces names nobody", "N:  ; ;;;\nFN: 王五 \nORG:保险公司\n", "王五"},
        {"neither names: the organisation", "N: ;;;;\nFN: \nORG:保险公司\n", "保险公司"},
        {"nothing: the number", "N: ; ;;;\n", "13812345678"},
    };
    for (const Case& c : cases) {
        writeBook(std::string("BEGIN:VCARD\n") + c.lines + "TEL:13812345678\nEND:VCARD\n");
        Json items = getPersonItem();
        ASSERT_EQ(items.size(), 1u) << c.label;
        EXPECT_EQ(items[0]["name"], c.name) << c.label;
    }
}

TEST(Contacts, FindsTheLastContactWithANumber) {
    writeBook("BEGIN:VCARD\nN:A;;;;\nTEL:138-1234-5678\nEND:VCARD\n"
              "BEGIN:VCARD\nN:B;;;;\nTEL:13812345678\nPHOTO;ENCODING=b:iVBO\nEND:VCARD\n");
    Json item = getPersonItemByPhone("13812345678");
    EXPECT_EQ(item["phone"], "13812345678");
    EXPECT_TRUE(item.contains("avatar"));
    EXPECT_EQ(getPersonItemByPhone("13800000000"), Json::object());

    services::AddressBook::shared().setAccessGranted(false);
    EXPECT_FALSE(isCanVisitAddressBook());
    EXPECT_EQ(getPersonItemByPhone("13812345678"), Json::object());
    EXPECT_EQ(getPersonItem(), Json::array());
}

// The app may be closed while it still reads a large book (a client-care or team import): the
// exit must not take from the read's workers what they still use. A program of its own reads and
// returns from main while its other reads match numbers; every exit is a clean one.
TEST(Contacts, AProcessThatQuitsWhileItReadsExitsCleanly) {
    std::string book;
    for (int i = 0; i < 3000; ++i) {
        book += "BEGIN:VCARD\nN:客户" + std::to_string(i) + ";;;;\n";
        for (int k = 0; k < 6; ++k) {
            char number[32];
            std::snprintf(number, sizeof number, "TEL:+86 13%d-%04d-%04d\n", k, i, k * 7);
            book += number;
        }
        book += "END:VCARD\n";
    }
    writeBook(book);
    const std::string home = core::AppHome::root().string();
    for (int run = 0; run < 20; ++run) {
        SCOPED_TRACE(run);
        std::string program = TALLYO_BOOK_READER;
        char* argv[] = {program.data(), const_cast<char*>(home.c_str()), nullptr};
        pid_t child = 0;
        ASSERT_EQ(posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

// The team's import and client care write the book's pictures to the caches as files. The folder
// holds the pictures of the book last read, each once, whole, under a name no other picture takes;
// what earlier books and cut-short writes left there goes at the next read.
TEST(Contacts, ThePhotoFolderHoldsThePicturesOfTheBookLastRead) {
    // Same length, different bytes: only a name made from all of them tells them apart.
    const std::string one = "\xff\xd8\xff\xe0one", two = "\xff\xd8\xff\xe0two", three = "\xff\xd8\xff\xe0" "333";
    const auto plant = [](const std::string& name, const std::string& bytes) {
        fs::create_directories(photoFolder());
        std::ofstream(photoFolder() / name, std::ios::binary) << bytes;
    };
    // More picture bytes than wait at once for the writers (a few megabytes): the read waits for
    // them, and each contact still gets its own.
    std::vector<std::string> many;
    for (int i = 0; i < 40; ++i) many.push_back("\xff\xd8\xff\xe0many" + std::to_string(i) + std::string(256 << 10, 'x'));
    struct Case {
        const char* label;
        std::function<void()> before;
        std::vector<std::string> photos;  // one card each; "" for a card without a picture
        std::multiset<std::string> held;
    } cases[] = {
        {"a picture shared by two contacts is one file; what an earlier run left goes",
         [&] {
             plant(core::sha1Hex("an old book's picture"), "an old book's picture");
             // Writes a quit cut short, named as this build and an earlier one name them.
             plant(core::sha1Hex(one) + ".tmp-Ab12Cd", "\xff\xd8");
             plant(core::sha1Hex(two) + ".tmp-4242-1-7", "\xff\xd8\xff");
         },
         {one, two, one}, {one, two}},
        {"a second book takes the first's place", [] {}, {three, "", one}, {one, three}},
        {"a file cut short by a crash is written again",
         [&] {
             for (const auto& entry : fs::directory_iterator(photoFolder()))
                 if (core::readFile(entry.path()).value() == one) fs::resize_file(entry.path(), 2);
         },
         {one}, {one}},
        {"a book without pictures leaves none", [] {}, {""}, {}},
        {"forty pictures, each its contact's own", [] {}, many, {many.begin(), many.end()}},
        {"only names the app makes go: a person's file and look-alikes stay",
         [&] {
             plant("notes.txt", "the person's notes");
             plant(std::string(40, 'A'), "upper-case digits");
             plant(std::string(40, 'a') + ".jpg", "a digest and more");
             plant(std::string(40, 'a') + ".tmp-", "a temporary form without its tail");
         },
         {one},
         {one, "the person's notes", "upper-case digits", "a digest and more", "a temporary form without its tail"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        c.before();
        std::string book;
        for (size_t i = 0; i < c.photos.size(); ++i) book += card(int(i), c.photos[i]);
        writeBook(book);
        const Json items = getPersonItem();
        ASSERT_EQ(items.size(), c.photos.size());
        for (size_t i = 0; i < c.photos.size(); ++i) {
            const std::string avatar = items[i]["avatar"];
            if (c.photos[i].empty()) {
                EXPECT_EQ(avatar, "");
                continue;
            }
            EXPECT_EQ(fs::path(avatar).parent_path(), photoFolder());
            EXPECT_EQ(core::readFile(avatar).value(), c.photos[i]);
            struct stat held {};
            ASSERT_EQ(::stat(avatar.c_str(), &held), 0);
            EXPECT_EQ(held.st_mode & 0777, 0600u);
        }
        EXPECT_EQ(folderHolds(), c.held);
    }
}

// A picture that cannot be written (the folder's place is taken by a file, or by a link, which is
// never followed) leaves its contacts, both of those that share it, without one; the contacts
// themselves are all read, and what the link leads to is left as it was.
TEST(Contacts, APictureThatCannotBeWrittenLeavesItsContactsWithoutOne) {
    const std::string one = "\xff\xd8\xff\xe0one";
    const fs::path caches = core::AppHome::root() / "BlockedCaches", book = core::AppHome::root() / "Blocked.vcf",
                   elsewhere = core::AppHome::root() / "Elsewhere";
    struct Case {
        const char* label;
        std::function<void()> before;
    } cases[] = {
        {"a file where the folder goes", [&] { std::ofstream(caches / "ContactPhotos") << "a file where the folder goes"; }},
        {"a link to a folder of the person's",
         [&] {
             fs::create_directories(elsewhere);
             std::ofstream(elsewhere / "notes.txt") << "the person's notes";
             std::ofstream(elsewhere / core::sha1Hex("a picture of the person's")) << "a picture of the person's";
             fs::create_directory_symlink(elsewhere, caches / "ContactPhotos");
         }},
        {"a link that leads nowhere", [&] { fs::create_directory_symlink(elsewhere / "gone", caches / "ContactPhotos"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::create_directories(caches);
        c.before();
        std::ofstream(book) << card(0, one) << card(1, "") << card(2, one);
        const std::vector<services::Contact> contacts = contactsWithPhotoFiles(book, caches);
        ASSERT_EQ(contacts.size(), 3u);
        for (const services::Contact& contact : contacts) {
            EXPECT_EQ(contact.photo, "") << contact.lastName;
            EXPECT_EQ(contact.phones.size(), 1u) << contact.lastName;
        }
        EXPECT_TRUE(fs::is_symlink(caches / "ContactPhotos") || fs::is_regular_file(caches / "ContactPhotos"));
        std::set<std::string> there;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(elsewhere, error)) there.insert(entry.path().filename().string());
        if (fs::exists(elsewhere)) {
            EXPECT_EQ(there, (std::set<std::string>{"notes.txt", core::sha1Hex("a picture of the person's")}));
        }
        fs::remove_all(caches);
        fs::remove_all(elsewhere);
        fs::remove(book);
    }
}

// Two screens may read at once (the team's import while client care reads), and, past the one-run
// guard, two processes on one home. A read that ends clears the folder of what only older books
// named, never of what a read still under way wrote, in this process or another. In this process
// the read under way, older than the one that cleared, leaves the pictures until the next read;
// another process cannot tell which read is older, and the read that ends last clears.
TEST(Contacts, AReadThatEndsLeavesThePicturesOfAReadUnderWay) {
    const std::string early = "\xff\xd8\xff\xe0" "early", later = "\xff\xd8\xff\xe0" "later";
    const fs::path pipe = core::AppHome::root() / "Slow.vcf";
    struct Case {
        const char* where;
        bool process;  // the read under way runs in a process of its own
        std::multiset<std::string> afterBoth;
    } cases[] = {
        {"a thread of this process", false, {early, later}},
        {"another process", true, {early}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        fs::remove_all(photoFolder());
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
        std::vector<std::string> read;  // the file of each contact's picture
        std::thread underWay;
        pid_t child = 0;
        const fs::path said = core::AppHome::root() / "Read.txt";
        if (c.process) {
            std::string program = TALLYO_BOOK_READER, photos = "--photos", book = pipe.string(),
                        caches = core::AppHome::caches().string();
            char* argv[] = {program.data(), photos.data(), book.data(), caches.data(), nullptr};
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_addopen(&actions, 1, said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ASSERT_EQ(posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ), 0);
            posix_spawn_file_actions_destroy(&actions);
        } else {
            underWay = std::thread([&, caches = core::AppHome::caches()] {
                for (const services::Contact& contact : contactsWithPhotoFiles(pipe, caches)) read.push_back(contact.photo);
            });
        }
        std::ofstream slow(pipe, std::ios::binary);
        // However the case ends, the read under way ends with it.
        const std::function<void()> finish = [&] {
            slow.close();
            if (underWay.joinable()) underWay.join();
            if (child > 0) {
                int status = 0;
                EXPECT_EQ(waitpid(child, &status, 0), child);
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
                child = 0;
                std::ifstream lines(said);
                for (std::string line; std::getline(lines, line);) read.push_back(line);
            }
        };
        struct Ending {
            const std::function<void()>& finish;
            const fs::path& pipe;
            const fs::path& said;
            ~Ending() {
                finish();
                fs::remove(pipe);
                fs::remove(said);
            }
        } ending{finish, pipe, said};
        // The reader takes the file a piece at a time: a long note after the card hands it the card
        // whole while the read goes on.
        slow << card(0, early) << "BEGIN:VCARD\nNOTE:" << std::string(3 << 20, 'x') << std::flush;
        const auto holdsEarly = [&] { return folderHolds().contains(early); };
        ASSERT_TRUE(core::RunLoop::main().runUntil(holdsEarly, tallyo::test::kPageWait));

        writeBook(card(1, later));
        const Json items = getPersonItem();
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(folderHolds(), (std::multiset<std::string>{early, later}));

        slow << "\nEND:VCARD\n";
        finish();
        ASSERT_EQ(read.size(), 2u);
        EXPECT_EQ(core::readFile(read[0]).value(), early);
        EXPECT_EQ(folderHolds(), c.afterBoth);

        EXPECT_EQ(getPersonItem(), items);
        EXPECT_EQ(folderHolds(), std::multiset<std::string>{later});
    }
}

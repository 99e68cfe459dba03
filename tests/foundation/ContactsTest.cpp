// Contact records for the customer and team imports.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/Contacts.h"
#include "platform/core/AppHome.h"
#include "platform/core/Files.h"
#include "platform/services/AddressBook.h"

extern "C" char** environ;

namespace {

void writeBook(const std::string& text) { std::ofstream(services::AddressBook::path()) << text; }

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

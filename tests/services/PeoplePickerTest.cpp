// The contact picker: a contact, then one of its numbers, to the delegate; back and cancel.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/RunLoop.h"
#include "platform/services/PeoplePicker.h"
#include "platform/ui/test/Driver.h"
#include "support/Waits.h"

using namespace services;

namespace {

class Chooser : public PeoplePickerDelegate {
public:
    void peoplePickerDidSelectPerson(PeoplePickerController&, const Contact& person, size_t phone) override {
        picked.push_back(contactName(person) + ":" + person.phones[phone]);
    }
    void peoplePickerDidCancel(PeoplePickerController&) override { ++cancels; }
    std::vector<std::string> picked;
    int cancels = 0;
};

}  // namespace

TEST(PeoplePicker, AContactThenANumberGoToTheDelegate) {
    core::RunLoop::main().useVirtualClock();
    std::ofstream(AddressBook::path()) << "BEGIN:VCARD\nN:张;三;;;\nTEL:138-1234-5678\nTEL:010 8888 6666\nEND:VCARD\n"
                                          "BEGIN:VCARD\nORG:平安保险;\nTEL:95511\nEND:VCARD\n";
    auto picker = std::make_shared<PeoplePickerController>();
    auto chooser = std::make_shared<Chooser>();
    picker->peoplePickerDelegate = chooser;
    picker->view();
    EXPECT_FALSE(picker->contactsLanded()) << "the book is read on a worker, not while the view loads";
    ui::test::showInWindow(picker);
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return picker->contactsLanded(); }));
    ASSERT_EQ(picker->contacts().size(), 2u);
    EXPECT_TRUE(ui::test::findByText("张三", picker->view()));
    EXPECT_TRUE(ui::test::findByText("平安保险", picker->view()));

    EXPECT_FALSE(picker->selectPhone(0)) << "no contact opened yet";
    ASSERT_TRUE(ui::test::tapText("张三", picker->view()));
    ASSERT_EQ(picker->openedContact(), 0u);
    ASSERT_TRUE(ui::test::tapText("010 8888 6666", picker->view()));
    EXPECT_EQ(chooser->picked, (std::vector<std::string>{"张三:010 8888 6666"}));

    picker->back();
    EXPECT_FALSE(picker->openedContact());
    EXPECT_TRUE(picker->selectContact(1));
    EXPECT_TRUE(picker->selectPhone(0));
    EXPECT_FALSE(picker->selectPhone(1));
    EXPECT_EQ(chooser->picked.back(), "平安保险:95511");
    ASSERT_TRUE(ui::test::tapText("取消", picker->view()));
    EXPECT_EQ(chooser->cancels, 1);
}

// A GBK book whose names hold pairs led by C2 (聰 C2 94, 職 C2 9A), the bytes of C1 controls in
// UTF-8: the picker lists the names whole.
TEST(PeoplePicker, ListsGbkNamesWithPairsLedByC2Whole) {
    core::RunLoop::main().useVirtualClock();
    std::ofstream(AddressBook::path(), std::ios::binary)
        << "BEGIN:VCARD\r\nN:\xd5\xc5;\xce\xb0;;;\r\nTEL:13800138000\r\nEND:VCARD\r\n"
           "BEGIN:VCARD\r\nN:;Jack \xc2\x94;;;\r\nTEL:13800138001\r\nEND:VCARD\r\n"
           "BEGIN:VCARD\r\nFN:Amy \xc2\x9a\r\nTEL:13800138002\r\nEND:VCARD\r\n";
    auto picker = std::make_shared<PeoplePickerController>();
    picker->view();
    ui::test::showInWindow(picker);
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return picker->contactsLanded(); }));
    ASSERT_EQ(picker->contacts().size(), 3u);
    EXPECT_TRUE(ui::test::findByText("张伟", picker->view()));
    EXPECT_TRUE(ui::test::findByText("Jack 聰", picker->view()));
    EXPECT_TRUE(ui::test::findByText("Amy 職", picker->view()));
}

// What one book may hold: its first 50,000 cards and 256 MB of content lines, no line past 32 MB.
// A book of more lists the whole cards before the cut, reads no further, and the picker says so;
// a line past 32 MB is left out of its card, which is listed with the cards after it, said so too.
TEST(PeoplePicker, ABookCutAtWhatOneBookMayHoldListsWhatFitsAndSaysSo) {
    core::RunLoop::main().useVirtualClock();
    const auto cards = [](size_t count) {
        std::string text;
        for (size_t i = 0; i < count; ++i) text += "BEGIN:VCARD\nN:a;" + std::to_string(i) + ";;;\nEND:VCARD\n";
        return text;
    };
    // Lines of a card that hold as much as the book may: each costs its place.
    const size_t manyLines = AddressBook::kMostHeldBytes / AddressBook::kLineBytes + 1;
    std::string lines;
    lines.reserve(manyLines * 4);
    for (size_t i = 0; i < manyLines; ++i) lines += "X:\n";
    struct Case {
        const char* what;
        std::string book;
        size_t contacts;
        std::string last;  // the given name of the last contact listed
        bool cut;
    } cases[] = {
        {"as many cards as a book may hold", cards(AddressBook::kMostCards), AddressBook::kMostCards, "49999", false},
        {"one card more", cards(AddressBook::kMostCards + 1), AddressBook::kMostCards, "49999", true},
        {"a card whose note is as long as one line may be",
         cards(1) + "BEGIN:VCARD\nN:b;c;;;\nNOTE:" + std::string(AddressBook::kMostLineBytes - 5, 'x') + "\nEND:VCARD\n" + cards(1), 3,
         "0", false},
        {"a card whose note passes what one line may hold",
         cards(1) + "BEGIN:VCARD\nN:b;c;;;\nNOTE:" + std::string(AddressBook::kMostLineBytes, 'x') + "\nEND:VCARD\n" + cards(1), 3,
         "0", true},
        {"a card of more lines than a book may hold", cards(2) + "BEGIN:VCARD\nN:b;c;;;\n" + lines + "END:VCARD\n" + cards(1), 2,
         "1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(AddressBook::path(), std::ios::binary | std::ios::trunc) << c.book;
        auto picker = std::make_shared<PeoplePickerController>();
        picker->view();
        ui::test::showInWindow(picker);
        ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return picker->contactsLanded(); }, tallyo::test::kBookWait));
        ASSERT_EQ(picker->contacts().size(), c.contacts);
        EXPECT_EQ(picker->contacts().back().firstName, c.last) << "the last whole card";
        EXPECT_EQ(ui::test::findByText(AddressBook::kCutWord, picker->view()) != nullptr, c.cut);
        bool cut = false;
        EXPECT_EQ(AddressBook::contactsIn(AddressBook::path(), nullptr, &cut).size(), c.contacts);
        EXPECT_EQ(cut, c.cut);
    }
    std::filesystem::remove(AddressBook::path());
}

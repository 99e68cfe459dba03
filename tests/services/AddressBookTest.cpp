// Contacts read from the vCard file of the app home, and the permission answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

#include <unicode/ucnv.h>
#include <unicode/utf8.h>

#include "support/ContactsCorpus.h"
#include "platform/core/Crypto.h"
#include "platform/services/AddressBook.h"

using services::AddressBook;
using services::Contact;
using services::parseVCards;

namespace {

// One card with the given content lines.
std::string card(const std::string& lines) { return "BEGIN:VCARD\n" + lines + "END:VCARD\n"; }

// `count` replacement characters.
std::string replaced(size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) text += "\xef\xbf\xbd";
    return text;
}

// Four cards of GB2312 names in GBK bytes without a CHARSET, as older phones export them.
const std::string gbkNames = card("N:\xd5\xc5;\xce\xb0;;;\n") + card("N:\xcd\xf5;\xb7\xbc;;;\n") +
                             card("N:\xc1\xf5;\xd1\xf3;;;\n") + card("N:\xb3\xc2;\xbe\xb2;;;\n");

// The contacts of gbkNames, then `more`.
std::vector<Contact> gbkNamesThen(const std::vector<Contact>& more) {
    std::vector<Contact> contacts = {
        {"张", "伟", "", {}, ""}, {"王", "芳", "", {}, ""}, {"刘", "洋", "", {}, ""}, {"陈", "静", "", {}, ""}};
    contacts.insert(contacts.end(), more.begin(), more.end());
    return contacts;
}

// Text as UTF-16 bytes, with the byte-order mark of its order.
std::string utf16(const std::u16string& text, bool littleEndian) {
    std::string bytes = littleEndian ? "\xff\xfe" : "\xfe\xff";
    for (char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xff);
        bytes += littleEndian ? std::string{low, high} : std::string{high, low};
    }
    return bytes;
}

// UTF-8 text in another character set, as that set's exporter writes it.
std::string encoded(const std::string& text, const char* charset) {
    std::string out(text.size() * 4 + 4, '\0');
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = ucnv_convert(charset, "UTF-8", out.data(), int32_t(out.size()), text.data(),
                                        int32_t(text.size()), &status);
    out.resize(U_SUCCESS(status) ? size_t(length) : 0);
    return out;
}
std::string gbk(const std::string& text) { return encoded(text, "GBK"); }
std::string big5(const std::string& text) { return encoded(text, "Big5"); }

// Cards of one phone: N as family;given, and ORG and FN when given.
struct Person {
    std::string family, given, organization, full;
};
std::string cards(const std::vector<Person>& people, std::string (*charset)(const std::string&)) {
    std::string text;
    for (const Person& person : people) {
        std::string lines = "N:" + charset(person.family) + ";" + charset(person.given) + ";;;\n";
        if (!person.full.empty()) lines += "FN:" + charset(person.full) + "\n";
        if (!person.organization.empty()) lines += "ORG:" + charset(person.organization) + "\n";
        text += card(lines);
    }
    return text;
}
std::string asWritten(const std::string& text) { return text; }
std::vector<Contact> contactsOf(const std::vector<Person>& people) {
    std::vector<Contact> contacts;
    // A card whose N names nobody is called by its FN.
    for (const Person& person : people)
        contacts.push_back({person.family, person.family.empty() && person.given.empty() ? person.full : person.given,
                            person.organization, {}, ""});
    return contacts;
}
std::vector<Contact> joined(std::vector<Contact> first, const std::vector<Contact>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// An old phone's twelve cards, in GBK.
const std::vector<Person> kOldPhone = {
    {"张", "伟"}, {"王", "芳"}, {"李", "娜"}, {"刘", "洋"}, {"陈", "静"}, {"杨", "帆"},
    {"赵", "丽"}, {"黄", "磊"}, {"周", "敏"}, {"吴", "强"}, {"徐", "军"}, {"孙", "涛"}};
// A new phone's eight cards, in UTF-8.
const std::vector<Person> kNewPhone = {
    {"上官", "婉儿"}, {"", "", "友邦保险"}, {"", "", "", "张伟"}, {"欧阳", "娜娜"},
    {"司马", "懿"},   {"诸葛", "亮"},         {"王", "小红"},       {"李", "明", "平安保险"}};

// Three exports joined: an old mainland phone's twelve cards in GBK (朱镕基 and 王喆 beyond
// GB2312; 李娜 and 陈静 are common Big5 characters too), a Taiwanese phone's eight in Big5 (陳國華
// is common GBK too), and a new phone's eight in UTF-8.
const std::vector<Person> kMainlandPhone = {
    {"张", "伟"}, {"王", "芳"}, {"李", "娜"}, {"刘", "洋"}, {"陈", "静"},   {"杨", "帆"},
    {"赵", "丽"}, {"黄", "磊"}, {"周", "敏"}, {"吴", "强"}, {"朱", "镕基"}, {"王", "喆"}};
const std::vector<Person> kTaiwanPhone = {{"陳", "大文"}, {"張", "偉"},   {"王", "芳"}, {"陳", "國華"},
                                          {"李", "明"},   {"林", "志明"}, {"黃", "美玲"}, {"劉", "德華"}};
struct Export {
    std::string text;
    std::vector<Contact> contacts;
};
const Export kExports[] = {{cards(kMainlandPhone, gbk), contactsOf(kMainlandPhone)},
                           {cards(kTaiwanPhone, big5), contactsOf(kTaiwanPhone)},
                           {cards(kNewPhone, asWritten), contactsOf(kNewPhone)}};

// Exports merged card by card: the old phone's cards in GBK and the Taiwanese phone's in Big5 in
// turn, `count` cards.
Export alternating(size_t count) {
    Export merged;
    for (size_t i = 0; i < count; ++i) {
        const bool taiwan = i % 2 == 1;
        const Person& person = taiwan ? kTaiwanPhone[(i / 2) % kTaiwanPhone.size()] : kOldPhone[(i / 2) % kOldPhone.size()];
        merged.text += cards({person}, taiwan ? big5 : gbk);
        merged.contacts.push_back(contactsOf({person}).front());
    }
    return merged;
}

// Four cards in UTF-8, as a new phone writes them: the people of gbkNames.
const std::string utf8Names = card("N:张;伟;;;\n") + card("N:王;芳;;;\n") + card("N:刘;洋;;;\n") + card("N:陈;静;;;\n");

// A file of fixtures/contacts, whole.
std::string fileOf(const std::string& name) {
    std::ifstream in(std::filesystem::path(TALLYO_SOURCE_DIR) / "fixtures/contacts" / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
// A contacts file of fixtures/contacts without its TEL lines: the rows here are of names.
std::string fixture(const std::string& name) {
    std::string text;
    std::istringstream lines(fileOf(name));
    for (std::string line; std::getline(lines, line);)
        if (!line.starts_with("TEL")) text += line + "\n";
    return text;
}
// The contacts a corpus file's .expect lines name ("family|given|organisation").
std::vector<Contact> expected(const std::string& name) {
    std::vector<Contact> contacts;
    std::istringstream lines(fileOf(name.substr(0, name.size() - 4) + ".expect"));
    for (std::string line; std::getline(lines, line);) {
        const size_t first = line.find('|'), second = line.find('|', first + 1);
        contacts.push_back({line.substr(0, first), line.substr(first + 1, second - first - 1), line.substr(second + 1), {}, ""});
    }
    return contacts;
}
std::string sjis(const std::string& text) { return encoded(text, "Shift_JIS"); }
std::string koi8(const std::string& text) { return encoded(text, "KOI8-R"); }
std::string euckr(const std::string& text) { return encoded(text, "EUC-KR"); }
std::string cp1251(const std::string& text) { return encoded(text, "windows-1251"); }

// One phone's book of `count` cards in one set: its people in turn.
Export oneSetBook(const std::vector<Person>& people, std::string (*charset)(const std::string&), size_t count) {
    Export book;
    for (size_t i = 0; i < count; ++i) {
        const Person& person = people[i % people.size()];
        book.text += cards({person}, charset);
        book.contacts.push_back(contactsOf({person}).front());
    }
    return book;
}
const std::vector<Person> kRussianBook = {{"Егоров", "Владимир"}, {"Михайлов", "Николай"}, {"Новикова", "Ирина"},
                                          {"Петров", "Иван"},     {"Соколова", "Татьяна"}, {"Кузнецов", "Андрей"},
                                          {"Смирнова", "Ольга"},  {"Попов", "Сергей"}};
const std::vector<Person> kKoreanBook = {{"최", "수빈"}, {"박", "지훈"}, {"김", "민준"}, {"이", "서연"}, {"정", "하은"}, {"강", "도윤"}};
const std::vector<Person> kMainlandBook = {{"毛", "Lily"}, {"王", "Jack"}, {"李", "娜"}, {"张", "伟"}, {"陈", "Kevin"}, {"刘", "洋"}};

// A Japanese phone's export: Latin and kanji together in some names.
const std::vector<Person> kJapanPhone = {{"山田", "太郎"}, {"佐藤", "花子"}, {"王", "Jack"},   {"Lee", "王"},
                                         {"高橋", "一郎", "IBM 中國"}, {"田中", "美咲"}, {"鈴木", "健太"}, {"渡辺", "さくら"}};

const std::u16string kThreeNames =
    u"BEGIN:VCARD\r\nVERSION:3.0\r\nN:王;小明;;;\r\nTEL:13812345678\r\nEND:VCARD\r\n"
    u"BEGIN:VCARD\r\nVERSION:3.0\r\nN:李;娜;;;\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:张伟\r\nEND:VCARD\r\n";
const std::vector<Contact> kThreeContacts = {
    {"王", "小明", "", {"13812345678"}, ""}, {"李", "娜", "", {}, ""}, {"", "张伟", "", {}, ""}};

}  // namespace

TEST(AddressBook, ParsesTheCardFormatsPhonesExport) {
    struct Case {
        std::string label;
        std::string text;
        std::vector<Contact> contacts;
        bool cut = false;  // the read says the book was cut
    };
    std::vector<Case> cases = {
        {"3.0 with folding and escapes",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nN:张;三;;;\r\nFN:张三\r\nORG:Acme\\, Inc;Sales\r\n"
         "TEL;TYPE=CELL:+86 138-1234-\r\n 5678\r\nitem1.TEL:010-12345678\r\nEND:VCARD\r\n",
         {{"张", "三", "Acme, Inc", {"+86 138-1234-5678", "010-12345678"}, ""}}},
        {"2.1 quoted-printable with a soft break",
         "BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E6=9D=8E;=E5=9B=\n=9B;;;\n"
         "TEL;CELL:13912345678\nEND:VCARD\n",
         {{"李", "四", "", {"13912345678"}, ""}}},
        {"4.0 tel and data addresses",
         "BEGIN:VCARD\nVERSION:4.0\nN:Smith;Amy;;;\nTEL;VALUE=uri;TYPE=cell:tel:+86-137-0000-1111\n"
         "PHOTO:data:image/png;base64,iVBO\n R0g=\nEND:VCARD\n",
         {{"Smith", "Amy", "", {"+86-137-0000-1111"}, "\x89PNGH"}}},
        {"base64 photo by parameter, remote photo ignored, two cards",
         "BEGIN:VCARD\nN:A;;;;\nPHOTO;ENCODING=b;TYPE=JPEG:/9j/\nEND:VCARD\n"
         "BEGIN:VCARD\nORG:Shop\nPHOTO;VALUE=uri:http://example.com/a.jpg\nEND:VCARD\n",
         {{"A", "", "", {}, "\xff\xd8\xff"}, {"", "", "Shop", {}, ""}}},
        {"quoted-printable broken just before a space, as Outlook writes: the soft break is undone first",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Li;Na;;;\r\nORG;ENCODING=QUOTED-PRINTABLE:Acme=\r\n Insurance Ltd=\r\n\tCo\r\n"
         "END:VCARD\r\n",
         {{"Li", "Na", "Acme Insurance Ltd\tCo", {}, ""}}},
        {"a plain value that ends in \"=\" and names QUOTED-PRINTABLE has no soft break",
         card("N:Li;Na;;;\nORG:QUOTED-PRINTABLE=\nTEL:13912345678\n"),
         {{"Li", "Na", "QUOTED-PRINTABLE=", {"13912345678"}, ""}}},
        {"UTF-8 with a byte-order mark, as Windows tools write it: the first card is kept",
         "\xef\xbb\xbf" "BEGIN:VCARD\nN:\xe7\x8e\x8b;\xe5\xb0\x8f\xe6\x98\x8e;;;\nTEL:13812345678\nEND:VCARD\n"
         "BEGIN:VCARD\nN:\xe6\x9d\x8e;\xe5\xa8\x9c;;;\nEND:VCARD\nBEGIN:VCARD\nFN:\xe5\xbc\xa0\xe4\xbc\x9f\nEND:VCARD\n",
         kThreeContacts},
        {"UTF-8 with a byte-order mark: its texts are UTF-8, nothing is guessed",
         "\xef\xbb\xbf" + card("N:\xd6\xa3;\xcb\xac;;;\n"),
         {{"\u05a3", "\u02ec", "", {}, ""}}},
        {"UTF-16 little-endian, as Windows saves \"Unicode\"", utf16(kThreeNames, true), kThreeContacts},
        {"UTF-16 big-endian", utf16(kThreeNames, false), kThreeContacts},
        {"UTF-8 cards, then stray blanks and no line end, then a UTF-16 little-endian export with its mark: no card is lost",
         utf8Names + "   " + utf16(kThreeNames, true),
         joined({{"张", "伟", "", {}, ""}, {"王", "芳", "", {}, ""}, {"刘", "洋", "", {}, ""}, {"陈", "静", "", {}, ""}}, kThreeContacts)},
        {"2.1 GB2312 quoted-printable, as older phones export",
         "BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=GB2312;ENCODING=QUOTED-PRINTABLE:=CD=F5;=C3=F7\nEND:VCARD\n",
         {{"王", "明", "", {}, ""}}},
        {"FN names a card whose N names nobody; N comes first, spaces around a name are dropped",
         card("FN:Amy Smith\n") + card("N:;;;;\nFN:张三\nORG:Acme\n") +
             card("N:  ; ;;;\nFN: O\\;Neil \nORG:Acme\n") + card("N: ;;;;\nORG:Acme\n") +
             card("N: Wang ;Ming;;;\nFN:Ming Wang\n"),
         {{"", "Amy Smith", "", {}, ""}, {"", "张三", "Acme", {}, ""}, {"", "O;Neil", "Acme", {}, ""},
          {"", "", "Acme", {}, ""}, {"Wang", "Ming", "", {}, ""}}},
        {"ideographic spaces (U+3000) around a name are dropped as spaces are; an N of them names nobody",
         card("N:\u3000\u738b\u3000;\u3000\u5c0f\u660e ;;;\n") + card("N:\u3000;\u3000\u3000;;;\nFN:\u3000\u5f20\u4e09\u3000\n") +
             card("N:\u3000;;;;\nORG:Acme\n"),
         {{"王", "小明", "", {}, ""}, {"", "张三", "", {}, ""}, {"", "", "Acme", {}, ""}}},
        {"GB2312 label on GBK characters, one ending in a backslash byte",
         "BEGIN:VCARD\nN;CHARSET=gb2312:\x81\x5c;\xe9\x46\nORG;CHARSET=Big5:\xa4\xfd\xa9\xfa\nEND:VCARD\n",
         {{"乗", "镕", "王明", {}, ""}}},
        {"GBK without a CHARSET, as older phones write it",
         "BEGIN:VCARD\nN:\xcd\xf5;\xc3\xf7;;;\nORG:\xb1\xa3\xcf\xd5\nEND:VCARD\n",
         {{"王", "明", "保险", {}, ""}}},
        {"a GBK name without a CHARSET, beside ASCII",
         "BEGIN:VCARD\nN:\xd5\xc5;\xc8\xfd;;;\nORG:ABC\xb1\xa3\xcf\xd5 Co.\nEND:VCARD\n",
         {{"张", "三", "ABC保险 Co.", {}, ""}}},
        // Without a CHARSET, the texts of a file are judged together: one exporter wrote them.
        {"GBK with a character beyond GB2312: 王喆", card("N:\xcd\xf5;\x86\xb4;;;\n"), {{"王", "喆", "", {}, ""}}},
        {"GBK with a character beyond GB2312: 李堃", card("N:\xc0\xee;\x88\xd2;;;\n"), {{"李", "堃", "", {}, ""}}},
        {"GBK with a character beyond GB2312: 朱镕基", card("N:\xd6\xec;\xe9\x46\xbb\xf9;;;\n"),
         {{"朱", "镕基", "", {}, ""}}},
        {"GB2312 names alone in a file: 张伟", card("N:\xd5\xc5;\xce\xb0;;;\n"), {{"张", "伟", "", {}, ""}}},
        {"GB2312 names alone in a file: 王芳", card("N:\xcd\xf5;\xb7\xbc;;;\n"), {{"王", "芳", "", {}, ""}}},
        // The second level of GB2312 (lead 0xD8-0xF7) holds ordinary given-name characters.
        {"GB2312 level-2 names alone in a file: 王婷婷", card("N:\xcd\xf5;\xe6\xc3\xe6\xc3;;;\n"),
         {{"王", "婷婷", "", {}, ""}}},
        {"GB2312 level-2 names in one file: 杨琪 李璐 赵昊 周萱",
         card("N:\xd1\xee;\xe7\xf7;;;\n") + card("N:\xc0\xee;\xe8\xb4;;;\n") + card("N:\xd5\xd4;\xea\xbb;;;\n") +
             card("N:\xd6\xdc;\xdd\xe6;;;\n"),
         {{"杨", "琪", "", {}, ""}, {"李", "璐", "", {}, ""}, {"赵", "昊", "", {}, ""}, {"周", "萱", "", {}, ""}}},
        {"GB2312 names with 郑爽, whose bytes are UTF-8 too", gbkNames + card("N:\xd6\xa3;\xcb\xac;;;\n"),
         gbkNamesThen({{"郑", "爽", "", {}, ""}})},
        {"GBK-extension names among GB2312 names: 王喆 朱镕基 李堃",
         gbkNames + card("N:\xcd\xf5;\x86\xb4;;;\n") + card("N:\xd6\xec;\xe9\x46\xbb\xf9;;;\n") +
             card("N:\xc0\xee;\x88\xd2;;;\n"),
         gbkNamesThen({{"王", "喆", "", {}, ""}, {"朱", "镕基", "", {}, ""}, {"李", "堃", "", {}, ""}})},
        {"a four-byte GB18030 name among GB2312 names: 王𠮷", gbkNames + card("N:\xcd\xf5;\x95\x34\xb2\x35;;;\n"),
         gbkNamesThen({{"王", "𠮷", "", {}, ""}})},
        // The names (N, FN) tell the file's character set. Addresses, notes and organisations mix in
        // letters, digits and symbols, and are each read by themselves in the names' set; ADR and
        // NOTE are not kept, so the same text rides in ORG to show how it reads.
        {"an address with Han between letters among GB2312 names: 3号楼A座B区",
         gbkNames + card("N:\xd5\xd4;\xc0\xf6;;;\nADR;TYPE=WORK:;;3\xba\xc5\xc2\xa5" "A\xd7\xf9" "B\xc7\xf8;;;;\n"
                         "ORG:3\xba\xc5\xc2\xa5" "A\xd7\xf9" "B\xc7\xf8\n"),
         gbkNamesThen({{"赵", "丽", "3号楼A座B区", {}, ""}})},
        {"a note with a user-defined pair among GB2312 names: GBK reads 备注 but for the pair, one U+FFFD for it "
         "(Windows-1252 reads the whole as signs, no ordinary text)",
         gbkNames + card("N:\xd5\xd4;\xc0\xf6;;;\nNOTE:\xb1\xb8\xd7\xa2\xfe\xa1\nORG:\xb1\xb8\xd7\xa2\xfe\xa1\n"),
         gbkNamesThen({{"赵", "丽", "备注" + replaced(1), {}, ""}})},
        {"an organisation of GBK names' export ending in a byte GBK leaves undefined: 中国平安 and one U+FFFD",
         gbkNames + card("N:\xd5\xd4;\xc0\xf6;;;\nORG:" + gbk("中国平安") + "\xff\n"),
         gbkNamesThen({{"赵", "丽", "中国平安" + replaced(1), {}, ""}})},
        // A text reads in the file's set only when it reads there; else in the set that reads it.
        {"a Big5 name among six GB2312 names: 陳大文 is not GBK (a user-defined pair) and reads as Big5",
         gbkNames + card("N:\xd5\xd4;\xc0\xf6;;;\n") + card("N:\xd1\xee;\xb7\xab;;;\n") +
             card("N:\xb3\xaf;\xa4\x6a\xa4\xe5;;;\n"),
         gbkNamesThen({{"赵", "丽", "", {}, ""}, {"杨", "帆", "", {}, ""}, {"陳", "大文", "", {}, ""}})},
        {"a Latin-1 name among GB2312 names: Müller", gbkNames + card("N:M\xfcller;;;;\n"),
         gbkNamesThen({{"Müller", "", "", {}, ""}})},
        {"a GB2312 name among Latin-1 names: 王小明",
         card("N:M\xfcller;;;;\n") + card("N:R\xf6\xdfler;;;;\n") + card("N:\xcd\xf5;\xd0\xa1\xc3\xf7;;;\n") +
             card("N:;Concei\xe7\xe3o;;;\n"),
         {{"Müller", "", "", {}, ""}, {"Rößler", "", "", {}, ""}, {"王", "小明", "", {}, ""}, {"", "Conceição", "", {}, ""}}},
        {"a Big5 file of ten names",
         card("N:\xb3\xaf;\xa4\x6a\xa4\xe5;;;\n") + card("N:\xb1\x69;\xb0\xb6;;;\n") + card("N:\xa4\xfd;\xaa\xda;;;\n") +
             card("N:\xa7\xf5;\xa9\xfa;;;\n") + card("N:\xaa\x4c;\xa7\xd3\xa9\xfa;;;\n") +
             card("N:\xb6\xc0;\xac\xfc\xac\xc2;;;\n") + card("N:\xa7\x64;\xab\xd8\xb0\xea;;;\n") +
             card("N:\xbc\x42;\xbc\x77\xb5\xd8;;;\n") + card("N:\xbd\xb2;\xad\x5e\xa4\xe5;;;\n") +
             card("N:\xb3\x5c;\xae\x61\xbb\xa8;;;\n"),
         {{"陳", "大文", "", {}, ""}, {"張", "偉", "", {}, ""}, {"王", "芳", "", {}, ""}, {"李", "明", "", {}, ""},
          {"林", "志明", "", {}, ""}, {"黃", "美玲", "", {}, ""}, {"吳", "建國", "", {}, ""}, {"劉", "德華", "", {}, ""},
          {"蔡", "英文", "", {}, ""}, {"許", "家豪", "", {}, ""}}},
        {"a Big5 name alone: 陳大文", card("N:\xb3\xaf;\xa4\x6a\xa4\xe5;;;\n"), {{"陳", "大文", "", {}, ""}}},
        // What is common text in no Chinese set nor UTF-8 reads in the set of a phone of another
        // country where it is all common letters there.
        {"Shift-JIS kanji alone: 山田太郎", card("N:\x8e\x52\x93\x63;\x91\xbe\x98\x59;;;\n"),
         {{"山田", "太郎", "", {}, ""}}},
        {"Windows-1252 names alone: curly quotes beside Latin letters are Latin: “Li”, O’Brien",
         card("N:;\x93Li\x94;;;\n") + card("N:O\x92" "Brien;;;;\n"),
         {{"", "“Li”", "", {}, ""}, {"O’Brien", "", "", {}, ""}}},
        {"ASCII names: an organisation and an address with letters between characters read as GBK",
         card("N:Smith;John;;;\nORG:\xc6\xbd\xb0\xb2\xb1\xa3\xcf\xd5\n") +
             card("N:Brown;Amy;;;\nADR:;;\xca\xc0\xbc\xcd\xb4\xf3\xb5\xc0" "100\xba\xc5" "B\xb6\xb0" "A\xd7\xf9;;;;\n"
                  "ORG:\xca\xc0\xbc\xcd\xb4\xf3\xb5\xc0" "100\xba\xc5" "B\xb6\xb0" "A\xd7\xf9\n"),
         {{"Smith", "John", "平安保险", {}, ""}, {"Brown", "Amy", "世纪大道100号B栋A座", {}, ""}}},
        {"one name is the evidence, not the address, note and organisation beside it",
         card("N:\xcd\xf5;\xe6\xc3\xe6\xc3;;;\nADR:;;3\xba\xc5\xc2\xa5" "A\xd7\xf9" "B\xc7\xf8;;;;\n"
              "NOTE:\xfe\xa1\nORG:Z\xb1\xa3" "B\xcf\xd5" "C\n"),
         {{"王", "婷婷", "Z保B险C", {}, ""}}},
        {"FN is a name: an organisation beside it reads in its character set",
         card("FN:\xcd\xf5\xe6\xc3\xe6\xc3\nORG:3\xba\xc5\xc2\xa5" "A\xd7\xf9" "B\xc7\xf8\n"),
         {{"", "王婷婷", "3号楼A座B区", {}, ""}}},
        {"a file without names: its organisations tell the character set",
         card("ORG:\xb1\xa3\xcf\xd5\n") + card("ORG:\xc1\xf5\xd1\xf3\n"),
         {{"", "", "保险", {}, ""}, {"", "", "刘洋", {}, ""}}},
        {"a GBK name of rare characters reads beside the file's other names",
         card("N:\xe3\xdb;\x86\xb4;;;\n") + card("N:\xd5\xc5;\xce\xb0;;;\n") + card("N:\xcd\xf5;\xb7\xbc;;;\n") +
             card("N:\xc0\xee;\x88\xd2;;;\n"),
         {{"阚", "喆", "", {}, ""}, {"张", "伟", "", {}, ""}, {"王", "芳", "", {}, ""}, {"李", "堃", "", {}, ""}}},
        {"that name alone: 阚 is a GB2312 character", card("N:\xe3\xdb;\x86\xb4;;;\n"), {{"阚", "喆", "", {}, ""}}},
        {"a binary value beside a GBK name says nothing of its charset",
         card("N:\xd5\xc5;\xce\xb0;;;\nSOUND;ENCODING=b://4A\n"), {{"张", "伟", "", {}, ""}}},
        // One exporter wrote the file in one set: every text reads in it.
        {"GBK 郑爽 alone: as UTF-8 it would begin with a mark", card("N:\xd6\xa3;\xcb\xac;;;\n"),
         {{"郑", "爽", "", {}, ""}}},
        {"GBK 郑爽 beside ASCII names", card("N:Smith;John;;;\n") + card("FN:\xd6\xa3\xcb\xac\n") + card("N:Li;Na;;;\n"),
         {{"Smith", "John", "", {}, ""}, {"", "郑爽", "", {}, ""}, {"Li", "Na", "", {}, ""}}},
        {"GBK 郑爽 in a file whose other cards say CHARSET=GB2312",
         "BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=GB2312;ENCODING=QUOTED-PRINTABLE:=CD=F5;=C3=F7\nEND:VCARD\n" +
             card("N:\xd6\xa3;\xcb\xac;;;\n") + "BEGIN:VCARD\nN;CHARSET=GB2312:\xc0\xee;\xc4\xc8\nEND:VCARD\n",
         {{"王", "明", "", {}, ""}, {"郑", "爽", "", {}, ""}, {"李", "娜", "", {}, ""}}},
        // A byte or pair the card's set does not read spoils only itself, though another set reads the
        // whole text as rarer characters (Big5 reads 王 AA A1 as 卼炕, GBK B5 E6 98 8E as 垫槑).
        {"GBK names, one given name a user-defined cell: 王 as written, one U+FFFD for the cell",
         gbkNames + card("N:\xcd\xf5;\xaa\xa1;;;\n"), gbkNamesThen({{"王", replaced(1), "", {}, ""}})},
        {"GBK names, one of them 王 and a user-defined cell in one part: 王 and one U+FFFD",
         gbkNames + card("FN:\xcd\xf5\xaa\xa1\n"), gbkNamesThen({{"", "王" + replaced(1), "", {}, ""}})},
        {"UTF-8 names, one with a stray byte before 明: one U+FFFD for that byte, 明 as written",
         card("N:\xe7\x8e\x8b;\xe5\xb0\x8f\xe6\x98\x8e;;;\n") + card("N:\xb5\xe6\x98\x8e;;;;\n") +
             card("N:\xe6\x9d\x8e;\xe5\xa8\x9c;;;\n"),
         {{"王", "小明", "", {}, ""}, {replaced(1) + "明", "", "", {}, ""}, {"李", "娜", "", {}, ""}}},
        {"GBK names, one given name a byte no set reads: one U+FFFD for that part, the family name as written",
         gbkNames + card("N:\xcd\xf5;\x98;;;\n"), gbkNamesThen({{"王", replaced(1), "", {}, ""}})},
        {"GBK names, one of them 王 and a byte no set reads in one part: one U+FFFD for it",
         gbkNames + card("FN:\xcd\xf5\x98\n"), gbkNamesThen({{"", "王" + replaced(1), "", {}, ""}})},
        {"UTF-8 names, one with a stray byte no set reads before 明: U+FFFD for that byte, 明 as written",
         card("N:\xe7\x8e\x8b;\xe5\xb0\x8f\xe6\x98\x8e;;;\n") + card("N:\xff\xe6\x98\x8e;;;;\n") +
             card("N:\xe6\x9d\x8e;\xe5\xa8\x9c;;;\n"),
         {{"王", "小明", "", {}, ""}, {replaced(1) + "明", "", "", {}, ""}, {"李", "娜", "", {}, ""}}},
        {"GBK names with 喆 and 王喆堃, characters beyond GB2312, read as written",
         gbkNames + card("N:;\x86\xb4;;;\n") + card("FN:\xcd\xf5\x86\xb4\x88\xd2\n"),
         gbkNamesThen({{"", "喆", "", {}, ""}, {"", "王喆堃", "", {}, ""}})},
        {"Windows-1252 names with Ó Briain", card("N:M\xfcller;;;;\n") + card("N:\xd3 Briain;Dara;;;\n") +
             card("N:R\xf6\xdfler;;;;\n"),
         {{"Müller", "", "", {}, ""}, {"Ó Briain", "Dara", "", {}, ""}, {"Rößler", "", "", {}, ""}}},
        {"GBK bytes that are UTF-8 too read as GBK beside the file's other names",
         card("N:\xd6\xa3;\xce\xb0;;;\n") + card("N:\xd5\xc5;\xce\xb0;;;\n"),
         {{"郑", "伟", "", {}, ""}, {"张", "伟", "", {}, ""}}},
        {"alone: as UTF-8 they begin with a mark, so they read as GBK", card("N:\xd6\xa3;\xce\xb0;;;\n"),
         {{"郑", "伟", "", {}, ""}}},
        {"a UTF-8 name in a GBK file stays UTF-8",
         card("N:\xd5\xc5;\xce\xb0;;;\n") + card("N:\xe6\x9d\x8e;\xe5\xa0\x83;;;\n"),
         {{"张", "伟", "", {}, ""}, {"李", "堃", "", {}, ""}}},
        {"UTF-8 names", card("N:R\xc3\xb6\xc3\x9fler;\xe7\x8e\x8b\xe5\x96\x86;;;\n"), {{"Rößler", "王喆", "", {}, ""}}},
        // An accent pairs with the byte after it as GBK: "Rößler" would read "R鲞ler".
        {"Windows-1252 names: Rößler", card("N:R\xf6\xdfler;;;;\n"), {{"Rößler", "", "", {}, ""}}},
        {"Windows-1252 names: Conceição", card("N:;Concei\xe7\xe3o;;;\n"), {{"", "Conceição", "", {}, ""}}},
        {"Windows-1252 names: Müller", card("N:M\xfcller;;;;\n"), {{"Müller", "", "", {}, ""}}},
        {"Windows-1252 names: Müller, Rößler and Conceição in one file",
         card("N:M\xfcller;;;;\n") + card("N:R\xf6\xdfler;;;;\n") + card("N:;Concei\xe7\xe3o;;;\n"),
         {{"Müller", "", "", {}, ""}, {"Rößler", "", "", {}, ""}, {"", "Conceição", "", {}, ""}}},
        {"Windows-1252 names and a note with a euro sign and a degree sign",
         card("N:M\xfcller;;;;\n") +
             card("N:R\xf6\xdfler;;;;\nNOTE:Rabatt 5 \x80 ab 2\xb0" "C\nORG:Rabatt 5 \x80 ab 2\xb0" "C\n"),
         {{"Müller", "", "", {}, ""}, {"Rößler", "", "Rabatt 5 € ab 2°C", {}, ""}}},
        {"Windows-1252 names: Ibáñez", card("N:Ib\xe1\xf1" "ez;;;;\n"), {{"Ibáñez", "", "", {}, ""}}},
        {"a common character inside a Latin word: CONCEIÇÃO", card("N:CONCEI\xc7\xc3O;;;;\n"),
         {{"CONCEIÇÃO", "", "", {}, ""}}},
        {"Latin-1 names in one file",
         card("N:M\xfcller;;;;\n") + card("N:;Ren\xe9" "e;;;\n") + card("N:Fran\xe7ois;;;;\n"),
         {{"Müller", "", "", {}, ""}, {"", "Renée", "", {}, ""}, {"François", "", "", {}, ""}}},
        {"a Latin word of accents alone: Windows-1252 reads it, Ó Briain", card("N:\xd3 Briain;;;;\n"),
         {{"Ó Briain", "", "", {}, ""}}},
        // Bytes other writers make that pair as GB2312 characters cannot be told from a GBK name.
        {"Cyrillic in Windows-1251, a short name alone: words cased as words are, Петров Иван",
         card("N:\xcf\xe5\xf2\xf0\xee\xe2;\xc8\xe2\xe0\xed;;;\n"), {{"Петров", "Иван", "", {}, ""}}},
        {"Korean in EUC-KR, bytes GBK and Big5 read as Chinese too: Hangul outweighs their rarer Han, 김민준",
         card("N:\xb1\xe8;\xb9\xce\xc1\xd8;;;\n"), {{"김", "민준", "", {}, ""}}},
        {"Japanese kanji in EUC-JP read as Chinese: the bytes cannot tell, 山田太郎", card("N:\xbb\xb3\xc5\xc4;\xc2\xc0\xcf\xba;;;\n"),
         {{"怀拍", "吕虾", "", {}, ""}}},
        {"half-width kana in Shift-JIS, an even count, read as Chinese: the bytes cannot tell, ﾔﾏﾀﾞ", card("N:\xd4\xcf\xc0\xde;;;;\n"),
         {{"韵擂", "", "", {}, ""}}},
        {"half-width kana in Shift-JIS, an odd count: ﾀﾅｶ", card("N:\xc0\xc5\xb6;;;;\n"), {{"ﾀﾅｶ", "", "", {}, ""}}},
        {"Cyrillic of an odd length in Windows-1251 and KOI8-R: the case of the letters tells which, Ольга",
         card("N:;\xce\xeb\xfc\xe3\xe0;;;\n") + card("N:;\xef\xcc\xd8\xc7\xc1;;;\n"),
         {{"", "Ольга", "", {}, ""}, {"", "Ольга", "", {}, ""}}},
        {"Cyrillic capitals in Windows-1251 and small letters in KOI8-R of an odd length, bytes that are also "
         "half-width kana: ОЛЬГА, ИГОРЬ, an organization приветы",
         card("N:\xce\xcb\xdc\xc3\xc0;;;;\n") + card("N:;\xc8\xc3\xce\xd0\xdc;;;\nORG:\xd0\xd2\xc9\xd7\xc5\xd4\xd9\n"),
         {{"ОЛЬГА", "", "", {}, ""}, {"", "ИГОРЬ", "приветы", {}, ""}}},
        {"a name of GBK-extension characters only, alone: GBK reads it, 喆堃", card("N:\x86\xb4\x88\xd2;;;;\n"),
         {{"喆堃", "", "", {}, ""}}},
        {"Cyrillic in KOI8-R alone, which pairs as common characters: words of a capital then small letters fall where "
         "GBK's Han seldom do, Петров Иван",
         card("N:\xf0\xc5\xd4\xd2\xcf\xd7;\xe9\xd7\xc1\xce;;;\n"), {{"Петров", "Иван", "", {}, ""}}},
        {"Cyrillic in KOI8-R beside a name of odd length that only KOI8-R reads: the file is KOI8-R",
         card("N:\xf0\xc5\xd4\xd2\xcf\xd7;\xe9\xd7\xc1\xce;;;\n") + card("N:;\xef\xcc\xd8\xc7\xc1;;;\n"),
         {{"Петров", "Иван", "", {}, ""}, {"", "Ольга", "", {}, ""}}},
        {"UTF-8 with a stray byte no set reads after, then one before, alone: U+FFFD for that byte, 明 as written",
         "BEGIN:VCARD\nN:\xe6\x98\x8e\xff;;;;\nEND:VCARD\nBEGIN:VCARD\nN:\xff\xe6\x98\x8e;;;;\nEND:VCARD\n",
         {{"明" + replaced(1), "", "", {}, ""}, {replaced(1) + "明", "", "", {}, ""}}},
        {"a user-defined GBK cell is a common Big5 character and reads as Big5", card("N:\xaa\xa1;;;;\n"),
         {{"炕", "", "", {}, ""}}},
        {"bytes no set reads are U+FFFD, the characters around them as written; a labelled text keeps U+FFFD where "
         "its set fails",
         "BEGIN:VCARD\nN:\xff\xe7\x8e\x8b;\xe6\x98\x8e\xc3\nORG;CHARSET=X-NONE:ok\xfe\nEND:VCARD\n",
         {{replaced(1) + "王", "明" + replaced(1), "ok\xef\xbf\xbd", {}, ""}}},
        // Files join the cards of several phones: UTF-8 is told text by text, the legacy set is the
        // file's.
        {"an old phone's GBK cards, then a new phone's UTF-8 cards", cards(kOldPhone, gbk) + cards(kNewPhone, asWritten),
         joined(contactsOf(kOldPhone), contactsOf(kNewPhone))},
        {"a new phone's UTF-8 cards, then an old phone's GBK cards", cards(kNewPhone, asWritten) + cards(kOldPhone, gbk),
         joined(contactsOf(kNewPhone), contactsOf(kOldPhone))},
        {"UTF-8 cards, then GBK cards with 朱镕基 and 王喆, characters beyond GB2312",
         cards(kNewPhone, asWritten) + cards({{"朱", "镕基"}, {"张", "伟"}, {"王", "喆"}, {"李", "娜"}}, gbk),
         joined(contactsOf(kNewPhone), contactsOf({{"朱", "镕基"}, {"张", "伟"}, {"王", "喆"}, {"李", "娜"}}))},
        {"a cleanup's Windows-1252 organisation in a GBK file",
         gbkNames + card("N:" + gbk("王;芳") + ";;;\nORG:M\xfcller & S\xf6hne\n"),
         gbkNamesThen({{"王", "芳", "Müller & Söhne", {}, ""}})},
        {"UTF-8 names beginning with a modifier letter, ʻokina and ʿayn",
         card("N:\u02bbAkaka;Daniel;;;\n") + card("N:\u02bbIolani;;;;\n") + card("N:\u02bfAl\u012b;;;;\n"),
         {{"ʻAkaka", "Daniel", "", {}, ""}, {"ʻIolani", "", "", {}, ""}, {"ʿAlī", "", "", {}, ""}}},
        {"those UTF-8 names in a GBK file",
         gbkNames + card("N:\u02bbAkaka;Daniel;;;\n") + card("N:\u02bbIolani;;;;\n") + card("N:\u02bfAl\u012b;;;;\n"),
         gbkNamesThen({{"ʻAkaka", "Daniel", "", {}, ""}, {"ʻIolani", "", "", {}, ""}, {"ʿAlī", "", "", {}, ""}})},
        {"GBK 谢伟 alone: as UTF-8 it reads a Cyrillic and a Greek letter", card("N:" + gbk("谢;伟") + ";;;\n"),
         {{"谢", "伟", "", {}, ""}}},
        {"GBK 小小 in a GBK file: as UTF-8 it reads two Cyrillic letters, what GBK pairs make by chance",
         gbkNames + card("N:" + gbk("小;小") + ";;;\n"), gbkNamesThen({{"小", "小", "", {}, ""}})},
        {"a UTF-8 name of two-byte letters among UTF-8 cards, GBK cards after them: Яна of Согаз",
         card("N:张;伟;;;\n") + card("N:;Яна;;;\nORG:Согаз\n") + card("N:王;芳;;;\n") + gbkNames,
         joined({{"张", "伟", "", {}, ""}, {"", "Яна", "Согаз", {}, ""}, {"王", "芳", "", {}, ""}}, gbkNamesThen({}))},
        {"UTF-8 Cyrillic and Greek names alone stay UTF-8",
         card("N:Иванов;Иван;;;\n") + card("N:Παπαδοπούλου;Σοφία;;;\n"),
         {{"Иванов", "Иван", "", {}, ""}, {"Παπαδοπούλου", "Σοφία", "", {}, ""}}},
        // 李娜's bytes are common in both sets; the cards around it alternate, so no run tells,
        // and it reads in GB18030, the set of the app's own users.
        {"Big5 names among GB2312 names",
         cards({{"王", "小明"}}, gbk) + cards({{"陳", "大文"}}, big5) + cards({{"张", "伟"}}, gbk) +
             cards({{"黃", "美玲"}}, big5) + cards({{"刘", "洋"}}, gbk) + cards({{"林", "志明"}}, big5) +
             cards({{"李", "娜"}}, gbk),
         {{"王", "小明", "", {}, ""}, {"陳", "大文", "", {}, ""}, {"张", "伟", "", {}, ""}, {"黃", "美玲", "", {}, ""},
          {"刘", "洋", "", {}, ""}, {"林", "志明", "", {}, ""}, {"李", "娜", "", {}, ""}}},
        {"1,000 cards of a GBK and a Big5 export merged card by card: each reads in its own set",
         alternating(1000).text, alternating(1000).contacts},
        {"100 cards of a GBK and a Big5 export merged card by card: each reads in its own set, as at any length",
         alternating(100).text, alternating(100).contacts},
        // A Latin word's bytes are the same in every set: beside Russian letters it tells nothing.
        {"Windows-1251 Russian names, Петров;Ivan a Latin given name", cards(kRussianBook, cp1251) + cards({{"Петров", "Ivan"}}, cp1251),
         joined(contactsOf(kRussianBook), contactsOf({{"Петров", "Ivan"}}))},
        // A Russian name's words, a capital then small letters, fall where GBK's Han seldom do,
        // though each pair is a common character there.
        {"KOI8-R Russian names GBK pairs as common Han, with FN: Васильев;Андрей, Жукова;Яна, Иванов;Сергей",
         cards({{"Васильев", "Андрей", "", "Андрей Васильев"}, {"Жукова", "Яна", "", "Яна Жукова"},
                {"Иванов", "Сергей", "", "Сергей Иванов"}}, koi8),
         contactsOf({{"Васильев", "Андрей"}, {"Жукова", "Яна"}, {"Иванов", "Сергей"}})},
        {"Windows-1251 Иванов;Пётр and Петров;Ivan alone", cards({{"Иванов", "Пётр"}, {"Петров", "Ivan"}}, cp1251),
         contactsOf({{"Иванов", "Пётр"}, {"Петров", "Ivan"}})},
        {"KOI8-R Smith;Анна and FN Ivan Петров among Russian names",
         cards({{"Smith", "Анна"}, {"Новикова", "Ирина"}, {"", "", "", "Ivan Петров"}, {"Петров", "Иван"}}, koi8),
         contactsOf({{"Smith", "Анна"}, {"Новикова", "Ирина"}, {"", "", "", "Ivan Петров"}, {"Петров", "Иван"}})},
        {"EUC-KR Smith;Анна and Petrov;Иван among Korean names: EUC-KR's Cyrillic rows are letters",
         cards({{"Smith", "Анна"}, {"김", "민준"}, {"Petrov", "Иван"}, {"박", "지훈"}}, euckr),
         contactsOf({{"Smith", "Анна"}, {"김", "민준"}, {"Petrov", "Иван"}, {"박", "지훈"}})},
        // A one-set book reads as its first thousand cards do, however long: more cards of its set
        // never send some of them to another.
        {"a KOI8-R book of 5,000 cards: Егоров;Владимир as written", oneSetBook(kRussianBook, koi8, 5000).text,
         oneSetBook(kRussianBook, koi8, 5000).contacts},
        {"an EUC-KR book of 5,000 Hangul cards: 최;수빈 as written", oneSetBook(kKoreanBook, euckr, 5000).text,
         oneSetBook(kKoreanBook, euckr, 5000).contacts},
        {"a GBK book of 5,000 cards, some given names Latin: 毛;Lily as written", oneSetBook(kMainlandBook, gbk, 5000).text,
         oneSetBook(kMainlandBook, gbk, 5000).contacts},
        // An ASCII word is the same bytes in every set: beside kanji or Hangul it moves no set.
        {"Shift_JIS names with Latin given names alone: 山田;Ken, 王;Jack",
         card("N:" + sjis("山田") + ";Ken;;;\n") + card("N:" + sjis("王") + ";Jack;;;\n"),
         contactsOf({{"山田", "Ken"}, {"王", "Jack"}})},
        {"a Shift_JIS book whose given names are Latin: 李;Ken",
         cards({{"山田", "Jack"}, {"王", "Ken"}, {"李", "Jack"}, {"佐藤", "Ken"}, {"林", "Tom"}, {"李", "Ken"}}, sjis),
         contactsOf({{"山田", "Jack"}, {"王", "Ken"}, {"李", "Jack"}, {"佐藤", "Ken"}, {"林", "Tom"}, {"李", "Ken"}})},
        {"an EUC-KR name with a Latin word beside its Hangul: 최;Orson 수빈, 김;민수 Orson",
         cards({{"최", "Orson 수빈"}, {"김", "민수 Orson", "삼성생명"}, {"이", "영희", "한화생명"}}, euckr),
         contactsOf({{"최", "Orson 수빈"}, {"김", "민수 Orson", "삼성생명"}, {"이", "영희", "한화생명"}})},
        // A byte a set leaves undefined is no character, though ICU reads Windows-1252's as controls.
        {"a labelled Windows-1252 name with a byte the set leaves undefined: García and one U+FFFD",
         card("N;CHARSET=windows-1252:Garc\xed" "a\x81;Jos\xe9;;;\n"), {{"García" + replaced(1), "José", "", {}, ""}}},
        {"a Windows-1252 organisation ending in a byte it leaves undefined: Acme Ltd and one U+FFFD",
         card("N:M\xfcller;J\xf6rg;;;\nORG:Acme Ltd\x81\n"), {{"Müller", "Jörg", "Acme Ltd" + replaced(1), {}, ""}}},
        {"a GB2312 family name with a byte no set reads: 陈 and one U+FFFD, 静 as written",
         gbkNames + card("N:" + gbk("陈") + "\xff;" + gbk("静") + ";;;\n"), gbkNamesThen({{"陈" + replaced(1), "静", "", {}, ""}})},
        {"Big5 陳國華, common GBK characters too, after Big5 cards: the run around it tells Big5",
         cards({{"陳", "大文"}, {"黃", "美玲"}, {"陳", "國華"}}, big5),
         {{"陳", "大文", "", {}, ""}, {"黃", "美玲", "", {}, ""}, {"陳", "國華", "", {}, ""}}},
        // Names hold emoji as people write them: a skin tone, a family joined by ZWJ, a heart with
        // VS16, a flag and a keycap; C1 controls and bidi overrides leave a name.
        {"UTF-8 names with emoji",
         card("N:张;伟👍🏻;;;\n") + card("N:王;芳❤️;;;\n") + card("FN:👨‍👩‍👧 一家\n") + card("N:李;娜🇨🇳;;;\n") +
             card("N:刘;洋1️⃣;;;\n") + card("N:Amy 👋🏽;;;;\n"),
         {{"张", "伟👍🏻", "", {}, ""}, {"王", "芳❤️", "", {}, ""}, {"", "👨‍👩‍👧 一家", "", {}, ""}, {"李", "娜🇨🇳", "", {}, ""},
          {"刘", "洋1️⃣", "", {}, ""}, {"Amy 👋🏽", "", "", {}, ""}}},
        {"UTF-8 names with emoji among GBK cards", gbkNames + card("N:张;伟👍🏻;;;\n") + card("FN:👨‍👩‍👧\n"),
         gbkNamesThen({{"张", "伟👍🏻", "", {}, ""}, {"", "👨‍👩‍👧", "", {}, ""}})},
        // C1 controls are C2 80-9F in UTF-8, the bytes of GBK pairs led by C2 (聰 is C2 94): they
        // are no sign of UTF-8.
        {"GBK pairs led by C2 beside ASCII in a GBK file: 聰, 聯, 職",
         gbkNames + card("N:;" + gbk("Jack 聰") + ";;;\n") + card("N:Li;" + gbk("聰") + ";;;\n") +
             card("ORG:" + gbk("IBM 聯") + "\n") + card("FN:" + gbk("Amy 職") + "\n"),
         gbkNamesThen({{"", "Jack 聰", "", {}, ""}, {"Li", "聰", "", {}, ""}, {"", "", "IBM 聯", {}, ""},
                       {"", "Amy 職", "", {}, ""}})},
        {"UTF-8 names with a C1 control and bidi overrides: they leave the names",
         card("N:张\u0085;伟;;;\n") + card("N:\u202e王;芳\u202c;;;\n") + card("FN:Wang\u0085\n") +
             card("N:Li;\u2067Na\u2069;;;\nORG:Acme\u202d\n"),
         {{"张", "伟", "", {}, ""}, {"王", "芳", "", {}, ""}, {"", "Wang", "", {}, ""}, {"Li", "Na", "Acme", {}, ""}}},
        // Files joined without a line break after the last card, as per-contact exports are.
        {"cards joined with no line end after END:VCARD, and the end mark of \"copy /a\"",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Smith;John;;;\r\nTEL:111\r\nEND:VCARD"
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN:M\xfcller;Hans;;;\r\nTEL:222\r\nORG:Acme\r\nEND:VCARD\x1a"
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Garc\xed" "a;Ana;;;\r\nTEL:333\r\nend:vcard"
         "begin:vcard\r\nVERSION:2.1\r\nN:Dupont;Marie;;;\r\nTEL:444\r\nEND:VCARD\x1a",
         {{"Smith", "John", "", {"111"}, ""}, {"Müller", "Hans", "Acme", {"222"}, ""}, {"García", "Ana", "", {"333"}, ""},
          {"Dupont", "Marie", "", {"444"}, ""}}},
        // Line ends and UTF-16 as files are really handed over.
        {"UTF-8 with CR line ends, as older Macs export",
         "BEGIN:VCARD\rVERSION:3.0\rN:\xe7\x8e\x8b;\xe5\xb0\x8f\xe6\x98\x8e;;;\rTEL:13812345678\rEND:VCARD\r"
         "BEGIN:VCARD\rN:\xe6\x9d\x8e;\xe5\xa8\x9c;;;\rEND:VCARD\rBEGIN:VCARD\rFN:\xe5\xbc\xa0\xe4\xbc\x9f\rEND:VCARD\r",
         kThreeContacts},
        {"GBK with CR line ends and a folded line",
         "BEGIN:VCARD\rN:\xcd\xf5;\xd0\xa1\xc3\xf7;;;\rTEL:138\r 12345678\rEND:VCARD\r"
         "BEGIN:VCARD\rN:\xc0\xee;\xc4\xc8;;;\rEND:VCARD\rBEGIN:VCARD\rFN:\xd5\xc5\xce\xb0\rEND:VCARD\r",
         kThreeContacts},
        {"UTF-16 little-endian without a byte-order mark", utf16(kThreeNames, true).substr(2), kThreeContacts},
        {"UTF-16 big-endian without a byte-order mark", utf16(kThreeNames, false).substr(2), kThreeContacts},
        {"two UTF-16 exports joined: the second's mark is skipped", utf16(kThreeNames, true) + utf16(kThreeNames, true),
         joined(kThreeContacts, kThreeContacts)},
        {"UTF-16 with its last byte cut", utf16(kThreeNames, true).substr(0, utf16(kThreeNames, true).size() - 1),
         kThreeContacts},
        // UTF-16 is told where it starts, as exports of several phones are joined.
        {"4 UTF-8 cards, then a UTF-16 little-endian export", utf8Names + utf16(kThreeNames, true),
         gbkNamesThen(kThreeContacts)},
        {"4 UTF-8 cards, then a UTF-16 little-endian export without its mark",
         utf8Names + utf16(kThreeNames, true).substr(2), gbkNamesThen(kThreeContacts)},
        {"4 UTF-8 cards, then a UTF-16 big-endian export", utf8Names + utf16(kThreeNames, false),
         gbkNamesThen(kThreeContacts)},
        {"4 UTF-8 cards, then a UTF-16 big-endian export without its mark",
         utf8Names + utf16(kThreeNames, false).substr(2), gbkNamesThen(kThreeContacts)},
        {"4 GBK cards, then a UTF-16 little-endian export", gbkNames + utf16(kThreeNames, true),
         gbkNamesThen(kThreeContacts)},
        {"a UTF-16 little-endian export, then 4 UTF-8 cards", utf16(kThreeNames, true) + utf8Names,
         joined(kThreeContacts, gbkNamesThen({}))},
        {"a UTF-16 big-endian export without its mark, then 4 GBK cards", utf16(kThreeNames, false).substr(2) + gbkNames,
         joined(kThreeContacts, gbkNamesThen({}))},
        {"UTF-16 little-endian, then big-endian", utf16(kThreeNames, true) + utf16(kThreeNames, false),
         joined(kThreeContacts, kThreeContacts)},
        {"UTF-16 big-endian, then little-endian, without their marks",
         utf16(kThreeNames, false).substr(2) + utf16(kThreeNames, true).substr(2), joined(kThreeContacts, kThreeContacts)},
        {"UTF-16 little-endian, then big-endian, without their marks",
         utf16(kThreeNames, true).substr(2) + utf16(kThreeNames, false).substr(2), joined(kThreeContacts, kThreeContacts)},
        {"a UTF-8 mark, then a UTF-16 export", "\xef\xbb\xbf" + utf16(kThreeNames, true), kThreeContacts},
        {"a UTF-8 mark and 4 UTF-8 cards, then a UTF-16 big-endian export",
         "\xef\xbb\xbf" + utf8Names + utf16(kThreeNames, false), gbkNamesThen(kThreeContacts)},
        // A mark names its own export: exports joined after it read as they read alone, and one
        // joined after others starts a part of UTF-8 where a line starts.
        {"a UTF-8 export with its mark, then a GBK export", "\xef\xbb\xbf" + utf8Names + gbkNames,
         joined(gbkNamesThen({}), gbkNamesThen({}))},
        {"a UTF-8 export with its mark, then a Big5 export", "\xef\xbb\xbf" + utf8Names + cards(kTaiwanPhone, big5),
         joined(gbkNamesThen({}), contactsOf(kTaiwanPhone))},
        {"a GBK export, then a UTF-8 export with its mark: Яна of Согаз",
         gbkNames + "\xef\xbb\xbf" + card("N:;Яна;;;\nORG:Согаз\n") + card("N:Li;Na;;;\n"),
         gbkNamesThen({{"", "Яна", "Согаз", {}, ""}, {"Li", "Na", "", {}, ""}})},
        // An export cut short, then another: its first card starts where its BEGIN:VCARD does.
        {"a UTF-16 little-endian export cut at an odd byte, then a big-endian one with its mark",
         utf16(kThreeNames, true).substr(0, utf16(kThreeNames, true).size() - 7) +
             utf16(u"BEGIN:VCARD\r\nN:Nguyễn;Văn An;;;\r\nEND:VCARD\r\n", false),
         joined({kThreeContacts[0], kThreeContacts[1]}, {{"Nguyễn", "Văn An", "", {}, ""}})},
        {"a UTF-16 big-endian export cut at an odd byte, then a little-endian one with its mark",
         utf16(kThreeNames, false).substr(0, utf16(kThreeNames, false).size() - 7) +
             utf16(u"BEGIN:VCARD\r\nN:Nguyễn;Văn An;;;\r\nEND:VCARD\r\n", true),
         joined({kThreeContacts[0], kThreeContacts[1]}, {{"Nguyễn", "Văn An", "", {}, ""}})},
        {"a UTF-16 little-endian export cut at an odd byte, then a big-endian one without its mark",
         utf16(kThreeNames, true).substr(0, utf16(kThreeNames, true).size() - 7) +
             utf16(u"BEGIN:VCARD\r\nN:Nguyễn;Văn An;;;\r\nEND:VCARD\r\n", false).substr(2),
         joined({kThreeContacts[0], kThreeContacts[1]}, {{"Nguyễn", "Văn An", "", {}, ""}})},
        {"a UTF-16 big-endian export cut at an odd byte, then a little-endian one without its mark",
         utf16(kThreeNames, false).substr(0, utf16(kThreeNames, false).size() - 7) +
             utf16(u"BEGIN:VCARD\r\nN:Nguyễn;Văn An;;;\r\nEND:VCARD\r\n", true).substr(2),
         joined({kThreeContacts[0], kThreeContacts[1]}, {{"Nguyễn", "Văn An", "", {}, ""}})},
        {"an export cut inside BEGIN:VCARD, then another",
         card("N:Smith;John;;;\nTEL:13800138000\n") + "BEGIN:VC" + card("N:Wang;Fang;;;\nTEL:13912345678\n"),
         {{"Smith", "John", "", {"13800138000"}, ""}, {"Wang", "Fang", "", {"13912345678"}, ""}}},
        {"an export cut inside a phone number, then another with its mark",
         card("N:Smith;John;;;\nTEL:13800138000\n") + "BEGIN:VCARD\nN:Li;Na;;;\nTEL:13800" + "\xef\xbb\xbf" +
             card("N:;Яна;;;\nTEL:13912345678\n"),
         {{"Smith", "John", "", {"13800138000"}, ""}, {"", "Яна", "", {"13912345678"}, ""}}},
        {"an export cut after the soft break of a quoted-printable value, then another",
         card("N:Smith;John;;;\n") + "BEGIN:VCARD\nVERSION:2.1\nORG;ENCODING=QUOTED-PRINTABLE:Acme=" +
             card("N:Wang;Fang;;;\nTEL:13912345678\n"),
         {{"Smith", "John", "", {}, ""}, {"Wang", "Fang", "", {"13912345678"}, ""}}},
        {"one stray byte before a UTF-16 little-endian file without its mark", "\xa0" + utf16(kThreeNames, true).substr(2),
         kThreeContacts},
        {"one stray byte before a UTF-16 big-endian file without its mark", "\xa0" + utf16(kThreeNames, false).substr(2),
         kThreeContacts},
        {"UTF-16 little-endian, a stray byte, and UTF-16 again",
         utf16(kThreeNames, true) + "\x1a" + utf16(kThreeNames, true).substr(2), joined(kThreeContacts, kThreeContacts)},
        {"UTF-16 with NUL and controls in names: they leave them",
         utf16(u"BEGIN:VCARD\r\nN:王" + std::u16string(1, u'\0') + u";小\u0001明;;;\r\nFN:王小明\u0007\r\n"
               u"ORG:Acme" + std::u16string(1, u'\0') + u"\r\nEND:VCARD\r\n", true),
         {{"王", "小明", "Acme", {}, ""}}},
        // vCard 4.0 writes a name in several languages under one ALTID.
        {"alternative names: the first, or the one in Chinese",
         card("N;ALTID=1;LANGUAGE=zh-CN:王;小明;;;\nN;ALTID=1;LANGUAGE=en:Wang;Xiaoming;;;\n") +
             card("N;ALTID=1;LANGUAGE=en:Li;Na;;;\nN;ALTID=1;LANGUAGE=zh:李;娜;;;\nORG;ALTID=2;LANGUAGE=en:AIA\n"
                  "ORG;ALTID=2;LANGUAGE=\"zh-Hans\":友邦保险\n") +
             card("FN;ALTID=1;LANGUAGE=en:Zhang Wei\nFN;ALTID=1;LANGUAGE=fr:Zhang Wei (fr)\n") +
             card("N:Chen;Jing;;;\nN:陈;静;;;\n"),
         {{"王", "小明", "", {}, ""}, {"李", "娜", "友邦保险", {}, ""}, {"", "Zhang Wei", "", {}, ""},
          {"陈", "静", "", {}, ""}}},
        {"lines outside a card and an unterminated card",
         "N:Nobody;;;;\nBEGIN:VCARD\nN:Lost;;;;\n", {}},
        {"nothing readable", std::string("\0\xff:garbage\n;;;\n", 14), {}},
        {"a CHARSET its set cannot read is no label: CHARSET=UTF-8 on GBK bytes among GBK cards",
         gbkNames + "BEGIN:VCARD\nN;CHARSET=UTF-8:" + gbk("王;小明") + "\nORG;CHARSET=UTF-8:" + gbk("平安保险") + "\nEND:VCARD\n",
         gbkNamesThen({{"王", "小明", "平安保险", {}, ""}})},
        // An export cut at an odd byte where a line starts, then UTF-16 of the other order without
        // its mark; or the other order after the first byte of its cut mark.
        {"a UTF-16 little-endian export cut at an odd byte at a line start, then big-endian without its mark",
         utf16(kThreeNames, true).substr(0, 2 + 2 * kThreeNames.find(u"BEGIN", 10) + 1) +
             utf16(u"BEGIN:VCARD\r\nN:Nguyễn;Văn An;;;\r\nEND:VCARD\r\n", false).substr(2),
         joined({kThreeContacts[0]}, {{"Nguyễn", "Văn An", "", {}, ""}})},
        {"a UTF-16 little-endian export, then big-endian after the first byte of its mark",
         utf16(kThreeNames, true) + utf16(u"BEGIN:VCARD\r\nN:Nguyễn;Văn An;;;\r\nEND:VCARD\r\n", false).substr(1),
         joined(kThreeContacts, {{"Nguyễn", "Văn An", "", {}, ""}})},
        {"a UTF-16 little-endian export cut at an odd byte at a line start, then Chinese big-endian without its mark",
         utf16(kThreeNames, true).substr(0, 2 + 2 * kThreeNames.find(u"BEGIN", 10) + 1) + utf16(kThreeNames, false).substr(2),
         joined({kThreeContacts[0]}, kThreeContacts)},
        {"a UTF-16 big-endian export cut at an odd byte at a line start, then Chinese little-endian without its mark",
         utf16(kThreeNames, false).substr(0, 2 + 2 * kThreeNames.find(u"BEGIN", 10) + 1) + utf16(kThreeNames, true).substr(2),
         joined({kThreeContacts[0]}, kThreeContacts)},
        {"a UTF-16 big-endian export, then Chinese little-endian after the second byte of its mark",
         utf16(kThreeNames, false) + utf16(kThreeNames, true).substr(1), joined(kThreeContacts, kThreeContacts)},
        // A line of only blanks between cards is an empty line, not a fold onto END:VCARD.
        {"cards whose END:VCARD is followed by a line of blanks",
         "BEGIN:VCARD\r\nN:Li;Na;;;\r\nEND:VCARD\r\n  \r\nBEGIN:VCARD\r\nN:Wang;Fang;;;\r\nEND:VCARD \r\n\t \r\n"
         "BEGIN:VCARD\r\nN:Zhang;Wei;;;\r\nEND:VCARD\r\n \t\r\n",
         {{"Li", "Na", "", {}, ""}, {"Wang", "Fang", "", {}, ""}, {"Zhang", "Wei", "", {}, ""}}},
        {"UTF-8 cards, lines of blanks, then a UTF-16 export", utf8Names + "  \n\t\t\n" + utf16(kThreeNames, true),
         gbkNamesThen(kThreeContacts)},
        // Rows that read right, then wrong under a rule beside them: the file is read by one
        // decision over its cards.
        {"a GBK export with organisations of ASCII and one GBK character led 81-A0, and names of such characters",
         gbkNames + cards({{"李", "娜", "IBM 偀"}, {"王", "芳", "IBM 儉"}, {"墍", "妧"}, {"张", "伟", "ABC 墍"}}, gbk),
         gbkNamesThen(contactsOf({{"李", "娜", "IBM 偀"}, {"王", "芳", "IBM 儉"}, {"墍", "妧"}, {"张", "伟", "ABC 墍"}}))},
        {"a Big5 export alone, names GBK reads as common characters first: 簡瓊, 羅耀, 陳大文, 林志明",
         cards({{"簡", "瓊"}, {"羅", "耀"}, {"陳", "大文"}, {"林", "志明"}}, big5),
         contactsOf({{"簡", "瓊"}, {"羅", "耀"}, {"陳", "大文"}, {"林", "志明"}})},
        {"a GBK run whose last names are common in both sets, then a Big5 run",
         cards(kOldPhone, gbk) + cards({{"李", "娜"}, {"陈", "静"}, {"林", "峰"}}, gbk) + cards(kTaiwanPhone, big5),
         joined(joined(contactsOf(kOldPhone), contactsOf({{"李", "娜"}, {"陈", "静"}, {"林", "峰"}})), contactsOf(kTaiwanPhone))},
        {"a UTF-16 export, then a Big5 export opening with names both sets read",
         gbkNames + utf16(kThreeNames, true) + cards({{"陳", "國華"}, {"黃", "國華"}}, big5) + cards(kTaiwanPhone, big5),
         joined(gbkNamesThen(kThreeContacts), joined(contactsOf({{"陳", "國華"}, {"黃", "國華"}}), contactsOf(kTaiwanPhone)))},
        {"a marked UTF-8 export, then GBK and Big5 cards whose bytes are well-formed UTF-8: 卢梅, 陆毛, 簡瓊",
         "\xef\xbb\xbf" + utf8Names + cards({{"卢", "梅"}, {"陆", "毛"}, {"张", "伟"}}, gbk),
         joined(gbkNamesThen({}), contactsOf({{"卢", "梅"}, {"陆", "毛"}, {"张", "伟"}}))},
        {"a marked UTF-8 export, then Big5 cards whose bytes are well-formed UTF-8: 簡瓊",
         "\xef\xbb\xbf" + utf8Names + cards({{"簡", "瓊"}, {"陳", "大文"}, {"林", "志明"}}, big5),
         joined(gbkNamesThen({}), contactsOf({{"簡", "瓊"}, {"陳", "大文"}, {"林", "志明"}}))},
        {"Russian names of two parts where GBK reads one part: KOI8-R and Windows-1251 files",
         cards({{"Петров", "Иван"}, {"Смирнова", "Ольга"}}, [](const std::string& text) { return encoded(text, "KOI8-R"); }) +
             cards({{"Петрова", "Анна"}}, [](const std::string& text) { return encoded(text, "windows-1251"); }),
         contactsOf({{"Петров", "Иван"}, {"Смирнова", "Ольга"}, {"Петрова", "Анна"}})},
        {"a UTF-16 export holding quoted-printable GB2312 names, as an Android export saved again as Unicode",
         utf16(u"BEGIN:VCARD\r\nN;CHARSET=GB2312;ENCODING=QUOTED-PRINTABLE:=CD=F5;=D0=A1=C3=F7;;;\r\n"
               u"ORG;ENCODING=QUOTED-PRINTABLE:=E5=B9=B3=E5=AE=89\r\nEND:VCARD\r\n", true),
         {{"王", "小明", "平安", {}, ""}}},
        {"a GBK file with IBM 乂, whose second byte is in the ASCII range",
         gbkNames + cards({{"", "", "IBM 乂"}, {"王", "乂"}}, gbk), gbkNamesThen(contactsOf({{"", "", "IBM 乂"}, {"王", "乂"}}))},
        {"a Big5 file with IBM 乂, whose second byte is in the ASCII range",
         cards(kTaiwanPhone, big5) + cards({{"", "", "IBM 乂"}}, big5), joined(contactsOf(kTaiwanPhone), contactsOf({{"", "", "IBM 乂"}}))},
        {"a GBK file with no UTF-8: ASCII beside a pair that is a two-byte UTF-8 form reads in the file's set",
         gbkNames + cards({{"", "Jack 脌"}, {"", "", "IBM 脌"}}, gbk), gbkNamesThen(contactsOf({{"", "Jack 脌"}, {"", "", "IBM 脌"}}))},
        {"a Big5 file with no UTF-8: IBM 瞿", cards(kTaiwanPhone, big5) + cards({{"", "", "IBM 瞿"}}, big5),
         joined(contactsOf(kTaiwanPhone), contactsOf({{"", "", "IBM 瞿"}}))},
        {"a vCard 3.0 export of UTF-8 names (iOS), then a GBK export: 3.0 is UTF-8 by its standard",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Apple Inc.//iPhone OS 17.0//EN\r\nN:;Яна;;;\r\nEND:VCARD\r\n"
         "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Apple Inc.//iPhone OS 17.0//EN\r\nN:;Олег;;;\r\nEND:VCARD\r\n" + gbkNames,
         joined({{"", "Яна", "", {}, ""}, {"", "Олег", "", {}, ""}}, gbkNamesThen({}))},
        // Texts the bytes tell, which a reading with U+FFFD or a neighbour's set took.
        {"GBK names, then Latin beside a GBK character whose second byte is 80-9F: Jack 聙, Li;亐, IBM 偀",
         gbkNames + cards({{"", "", "", "Jack 聙"}, {"Li", "亐"}, {"", "", "IBM 偀"}, {"Li", "聙"}}, gbk),
         gbkNamesThen(contactsOf({{"", "", "", "Jack 聙"}, {"Li", "亐"}, {"", "", "IBM 偀"}, {"Li", "聙"}}))},
        {"GBK: 20 cards Jack 喆 after two GB2312 names", fixture("rows/R2-gbk-20-latin-plus-ext.vcf"),
         joined(contactsOf({{"张", "伟"}, {"王", "芳"}}), contactsOf(std::vector<Person>(20, {"", "", "", "Jack 喆"})))},
        {"Big5 names with second-level given names beside common ones: 李;瑀珺, 王;琤瑄, 吳;旻翊",
         fixture("rows/R1-big5-three-rare-given.vcf"),
         contactsOf({{"陳", "大文"}, {"林", "志明"}, {"李", "瑀珺"}, {"王", "琤瑄"}, {"吳", "旻翊"}, {"黃", "美玲"}})},
        {"Big5 names with second-level given names last", fixture("rows/R1b-big5-rare-last.vcf"),
         contactsOf({{"陳", "大文"}, {"林", "志明"}, {"黃", "美玲"}, {"李", "瑀珺"}, {"王", "琤瑄"}, {"吳", "旻翊"}})},
        {"a Taiwanese Big5 export of 40 cards, a quarter with second-level characters", fixture("rows/R7-big5-taiwan-40-mixed.vcf"),
         contactsOf({{"曾", "家豪"}, {"莊", "霈媗"}, {"施", "詩涵"}, {"潘", "美玲"}, {"謝", "霈鈺"}, {"游", "冠宇"}, {"楊", "家豪"},
                     {"鍾", "志明"}, {"盧", "家瑄"}, {"徐", "詩燊"}, {"潘", "建宏"}, {"柯", "建瑋"}, {"翁", "怡珺"}, {"莊", "家豪"},
                     {"簡", "冠宇"}, {"蕭", "詩鋆"}, {"何", "建宏"}, {"詹", "佳穎"}, {"何", "雅婷"}, {"梁", "琤燊"}, {"施", "家妘"},
                     {"彭", "翊旻"}, {"余", "佳燊"}, {"賴", "怡君"}, {"余", "媗媃"}, {"李", "家豪"}, {"林", "承恩"}, {"何", "瑄瑄"},
                     {"呂", "雅鈺"}, {"廖", "志明"}, {"徐", "淑芬"}, {"施", "美玲"}, {"何", "俊傑"}, {"楊", "詩妘"}, {"周", "家豪"},
                     {"呂", "詩涵"}, {"鍾", "詩涵"}, {"施", "淑蓁"}, {"廖", "欣怡"}, {"柯", "俊傑"}})},
        {"UTF-8 cards, one whose ORG is GBK: read aside in GBK", fixture("rows/R3-utf8-30-one-gbk-org.vcf"),
         contactsOf({{"上官", "婉儿"}, {"王", "芳", "人保"}, {"李", "娜"}})},
        {"GBK names and a Russian name in GBK's own Cyrillic rows: letters read as letters", fixture("rows/R4-gbk-with-cyrillic.vcf"),
         contactsOf({{"张", "伟"}, {"王", "芳"}, {"Иванова", "Анна"}, {"李", "娜"}})},
        {"Shift_JIS kanji names and FN Jack 王", fixture("rows/R5-sjis-latin-kanji.vcf"),
         contactsOf({{"山田", "太郎"}, {"佐藤", "花子"}, {"", "", "", "Jack 王"}})},
        {"Windows-1251 Russian names and one GBK card 刘;洋", fixture("rows/R6-cp1251-with-one-gbk.vcf"),
         contactsOf({{"Иванов", "Пётр"}, {"Соколова", "Мария"}, {"刘", "洋"}, {"Петрова", "Анна"}})},
        {"eight Russian names of two parts in Windows-1251", fixture("rows/R8-cp1251-russian-8.vcf"),
         contactsOf({{"Иванов", "Пётр"}, {"Смирнова", "Ольга"}, {"Кузнецов", "Дмитрий"}, {"Попова", "Анна"},
                     {"Соколов", "Алексей"}, {"Лебедева", "Мария"}, {"Козлов", "Сергей"}, {"Новикова", "Елена"}})},
        {"eight Russian names of two parts in KOI8-R", fixture("rows/R8-koi8-r-russian-8.vcf"),
         contactsOf({{"Иванов", "Пётр"}, {"Смирнова", "Ольга"}, {"Кузнецов", "Дмитрий"}, {"Попова", "Анна"},
                     {"Соколов", "Алексей"}, {"Лебедева", "Мария"}, {"Козлов", "Сергей"}, {"Новикова", "Елена"}})},
        {"Big5 陳;偉 and 黃;國豪 after a GBK run whose last names both sets read",
         fixture("corpus/c/uG3-gbk-run-ending-both-then-big5-run-starting-both.vcf"),
         expected("corpus/c/uG3-gbk-run-ending-both-then-big5-run-starting-both.vcf")},
        {"ORG-only GBK cards with one rarer character each", fixture("corpus/e/w25-gbk-org-only-ascii-plus-ext.vcf"),
         expected("corpus/e/w25-gbk-org-only-ascii-plus-ext.vcf")},
        {"vCard 3.0 cards N:王 among GBK cards with UTF-8 FN and ORG", fixture("corpus/c/uB2-okina-nfd-fn-and-org-among-gbk.vcf"),
         expected("corpus/c/uB2-okina-nfd-fn-and-org-among-gbk.vcf")},
        {"a Russian family name in GBK's Cyrillic rows beside a Latin given name: Петров;Ivan",
         gbkNames + cards({{"Петров", "Ivan"}}, gbk), gbkNamesThen(contactsOf({{"Петров", "Ivan"}}))},
        {"a Shift_JIS card 佐藤;花子 before GBK cards", cards({{"佐藤", "花子"}}, sjis) + gbkNames,
         joined(contactsOf({{"佐藤", "花子"}}), gbkNamesThen({}))},
        {"GBK names of rarer characters only after common ones", fixture("corpus/e/w26-gbk-ext-han-only-names.vcf"),
         expected("corpus/e/w26-gbk-ext-han-only-names.vcf")},
        {"a Big5 export with Amy 乂, whose second byte is in the ASCII range (as Windows-1252: É@)",
         cards(kTaiwanPhone, big5) + cards({{"", "", "", "Amy 乂"}, {"", "", "", "Amy 杙"}}, big5),
         joined(contactsOf(kTaiwanPhone), contactsOf({{"", "", "", "Amy 乂"}, {"", "", "", "Amy 杙"}}))},
        {"a GBK file with IBM 怈, whose second byte is in the ASCII range",
         gbkNames + cards({{"", "", "IBM 怈"}, {"", "", "IBM 怳"}}, gbk), gbkNamesThen(contactsOf({{"", "", "IBM 怈"}, {"", "", "IBM 怳"}}))},
        {"a Shift_JIS export with Latin and Cyrillic names: Smith;Анна",
         cards({{"山田", "太郎"}, {"佐藤", "花子"}, {"Smith", "Анна"}, {"田中", "美咲"}}, sjis),
         contactsOf({{"山田", "太郎"}, {"佐藤", "花子"}, {"Smith", "Анна"}, {"田中", "美咲"}})},
        {"a KOI8-R export with one Latin and Cyrillic card",
         cards({{"Петров", "Иван"}, {"Смирнова", "Ольга"}, {"Smith", "Анна"}, {"Козлов", "Сергей"}}, koi8),
         contactsOf({{"Петров", "Иван"}, {"Смирнова", "Ольга"}, {"Smith", "Анна"}, {"Козлов", "Сергей"}})},
        {"a Shift_JIS export whole", cards(kJapanPhone, sjis), contactsOf(kJapanPhone)},
        {"a Shift_JIS export cut after its sixth card: its cards read as they read whole",
         cards(std::vector<Person>(kJapanPhone.begin(), kJapanPhone.begin() + 6), sjis),
         contactsOf(std::vector<Person>(kJapanPhone.begin(), kJapanPhone.begin() + 6))},
        {"a byte-order mark inside a name is invisible and dropped", card("N:王\ufeff;小\ufeff明;;;\nFN:王小明\ufeff\n"),
         {{"王", "小明", "", {}, ""}}},
    };
    // Each export reads by its own bytes. A GBK export whose last card is cut (inside a pair, inside
    // a name, at a line's end) and a UTF-16 export after it, in either order, with or without its
    // mark, after stray blanks or not: the mark and units are the next export's, the cut card is
    // lost, and every card before it reads as written.
    {
        const std::vector<Person> people = {{"张", "伟"}, {"Petrov", "Иван"}, {"王", "芳"}, {"Smith", "Анна"}};
        const std::string last = cards({{"Petrov", "Иван", "Газпром"}}, gbk);
        const struct {
            const char* where;
            size_t at;
        } cuts[] = {{"inside a pair of its ORG", last.find("ORG:") + 9},
                    {"inside its N", last.find("N:") + 4},
                    {"at the end of its N line", last.find("ORG:")}};
        for (const auto& cut : cuts)
            for (bool little : {true, false})
                for (bool mark : {true, false})
                    for (const char* blanks : {"", "  "}) {
                        if (*blanks && !mark) continue;
                        cases.push_back({std::string("a GBK export whose last card is cut ") + cut.where + ", then" +
                                             (*blanks ? " stray blanks and" : "") + " a UTF-16 " +
                                             (little ? "little" : "big") + "-endian export " + (mark ? "with" : "without") +
                                             " its mark",
                                         cards(people, gbk) + last.substr(0, cut.at) + blanks +
                                             utf16(kThreeNames, little).substr(mark ? 0 : 2),
                                         joined(contactsOf(people), kThreeContacts)});
                    }
        // The cut card's last line, whose name tells the export's set, counts whether the file
        // ends there or another export follows.
        const std::vector<Person> either = {{"Petrov", "Иван"}, {"Smith", "Анна"}};
        for (const std::string& after : {std::string(), utf16(kThreeNames, true)})
            cases.push_back({std::string("names GBK and Big5 read alike, then a card cut in its N of GBK's names, then ") +
                                 (after.empty() ? "the file's end" : "a UTF-16 export"),
                             cards(either, gbk) + "BEGIN:VCARD\nN:" + gbk("李;娜") + after,
                             joined(contactsOf(either), after.empty() ? std::vector<Contact>{} : kThreeContacts)});
        // A later export's cards never move an earlier export's set: names GBK reads as Cyrillic
        // letters and Big5 as Han, before exports merged card by card (which read each card apart).
        const Export cyrillic = oneSetBook({{"Petrov", "Иван"}, {"Smith", "Анна"}, {"张", "伟"}}, gbk, 30);
        for (size_t merged : {150, 300}) {
            cases.push_back({"GBK names with Cyrillic letters, a UTF-16 export, then " + std::to_string(merged) +
                                 " cards of GBK and Big5 exports merged card by card",
                             cyrillic.text + utf16(kThreeNames, false) + alternating(merged).text,
                             joined(joined(cyrillic.contacts, kThreeContacts), alternating(merged).contacts)});
            cases.push_back({"GBK names with Cyrillic letters, then a UTF-8 export with its mark, then " +
                                 std::to_string(merged) + " cards of GBK and Big5 exports merged card by card",
                             cyrillic.text + "\xef\xbb\xbf" + utf8Names + alternating(merged).text,
                             joined(joined(cyrillic.contacts, gbkNamesThen({})), alternating(merged).contacts)});
        }
    }
    // Korean names are written in the syllables hanja read: a GBK or Big5 name, alone, that EUC-KR
    // reads as syllables no hanja reads (秦;娟 is 해;얘 there) reads in its own set.
    for (const auto& [family, given, set] : std::vector<std::tuple<std::string, std::string, std::string (*)(const std::string&)>>{
             {"秦", "娟", gbk}, {"曹", "芳", gbk}, {"邓", "杰", gbk}, {"潘", "娟", gbk}, {"侯", "娜", gbk}, {"Wu", "瞻", big5}})
        cases.push_back({"a name alone that EUC-KR reads as Hangul no hanja reads: " + family + ";" + given,
                         card("N:" + set(family) + ";" + set(given) + ";;;\n"), {{family, given, "", {}, ""}}});
    // A card whose NOTE is 50 MB of bytes above 0x7F, past what one line may hold, in one line or
    // folded: the note is left out, the card kept with the cards after it, and the read says so.
    {
        std::string note(size_t(50) << 20, '\xb1');
        for (size_t i = 1; i < note.size(); i += 2) note[i] = "\xb8\xd7\xa2"[i / 2 % 3];
        std::string folded;
        folded.reserve(note.size() + note.size() / 25);
        for (size_t at = 0; at < note.size(); at += 75) folded += (at ? "\r\n " : "") + note.substr(at, 75);
        for (const std::string* value : {&note, &folded})
            cases.push_back({std::string("GBK cards, one with a NOTE of 50 MB of bytes above 0x7F") +
                                 (value == &folded ? ", folded" : "") + ", then another",
                             cards({{"张", "伟"}}, gbk) + "BEGIN:VCARD\r\nN:" + gbk("王;芳") + ";;;\r\nTEL:13800138000\r\nNOTE:" +
                                 *value + "\r\nORG:" + gbk("平安") + "\r\nEND:VCARD\r\n" + cards({{"李", "娜"}}, gbk),
                             {{"张", "伟", "", {}, ""}, {"王", "芳", "平安", {"13800138000"}, ""}, {"李", "娜", "", {}, ""}},
                             true});
    }
    // The three exports joined in each order: every name reads as written.
    for (std::array<size_t, 3> order = {0, 1, 2};;) {
        Case joinedExports{"three exports joined in the order " + std::to_string(order[0]) + std::to_string(order[1]) +
                           std::to_string(order[2])};
        for (size_t at : order) {
            joinedExports.text += kExports[at].text;
            joinedExports.contacts = joined(joinedExports.contacts, kExports[at].contacts);
        }
        cases.push_back(joinedExports);
        if (!std::next_permutation(order.begin(), order.end())) break;
    }
    for (const Case& c : cases) {
        // Each row read whole, and as a file is read, in pieces, which also says whether it was cut.
        std::ofstream(AddressBook::path(), std::ios::binary | std::ios::trunc) << c.text;
        bool cut = !c.cut;
        const auto fromFile = AddressBook::contactsIn(AddressBook::path(), [](std::string bytes) { return bytes; }, &cut);
        EXPECT_EQ(cut, c.cut) << c.label;
        for (const std::vector<Contact>& parsed : {parseVCards(c.text), fromFile}) {
            // A row that reads a card too many or too few fails alone: the rows after it still run.
            EXPECT_EQ(parsed.size(), c.contacts.size()) << c.label;
            for (size_t i = 0; i < std::min(parsed.size(), c.contacts.size()); ++i) {
                EXPECT_EQ(parsed[i].lastName, c.contacts[i].lastName) << c.label;
                EXPECT_EQ(parsed[i].firstName, c.contacts[i].firstName) << c.label;
                EXPECT_EQ(parsed[i].organization, c.contacts[i].organization) << c.label;
                EXPECT_EQ(parsed[i].phones, c.contacts[i].phones) << c.label;
                EXPECT_EQ(parsed[i].photo, c.contacts[i].photo) << c.label;
            }
        }
    }
    std::filesystem::remove(AddressBook::path());
}

// A book is read in pieces as it comes: a part of the file in another set may start anywhere
// in a piece, and a reader that shows no pictures neither decodes nor keeps them.
TEST(AddressBook, ReadsABookInPiecesAndKeepsPicturesAsAsked) {
    const std::string jpeg = "\xff\xd8\xff\xe0picture";
    const std::string photos = card("N:王;芳;;;\nTEL:138\nPHOTO;ENCODING=b;TYPE=JPEG:/9j/4HBp\n Y3R1cmU=\n") +
                               card("N:刘;洋;;;\nPHOTO:data:image/jpeg;base64,/9j/4HBpY3R1cmU=\n");
    std::ofstream(AddressBook::path(), std::ios::binary) << photos;
    const auto kept = AddressBook::contactsIn(AddressBook::path());
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].photo, jpeg);
    EXPECT_EQ(kept[1].photo, jpeg);
    const auto none = AddressBook::contactsIn(AddressBook::path(), nullptr);
    ASSERT_EQ(none.size(), 2u);
    EXPECT_EQ(none[0].lastName + none[0].firstName, "王芳");
    EXPECT_EQ(none[0].phones, std::vector<std::string>{"138"});
    EXPECT_TRUE(none[0].photo.empty() && none[1].photo.empty());
    const auto sized = AddressBook::contactsIn(AddressBook::path(), [](std::string bytes) { return std::to_string(bytes.size()); });
    ASSERT_EQ(sized.size(), 2u);
    EXPECT_EQ(sized[1].photo, std::to_string(jpeg.size()));

    // An export cut short inside a picture no one keeps, then another: its first card is read.
    std::ofstream(AddressBook::path(), std::ios::binary | std::ios::trunc)
        << card("N:Li;Na;;;\n") + "BEGIN:VCARD\nN:Wang;Fang;;;\nORG:Acme\nPHOTO;ENCODING=b;TYPE=JPEG:/9j/4HBp\n Y3R1" +
               card("N:Zhang;Wei;;;\nTEL:13912345678\n");
    const auto afterCut = AddressBook::contactsIn(AddressBook::path(), nullptr);
    ASSERT_EQ(afterCut.size(), 2u);
    EXPECT_EQ(afterCut[1].lastName + afterCut[1].firstName, "ZhangWei");
    EXPECT_EQ(afterCut[1].phones, std::vector<std::string>{"13912345678"});
    EXPECT_EQ(afterCut[1].organization, "") << "nothing of the cut card";

    // A first card of a megabyte, then UTF-16 without its mark: the pieces break at each byte of
    // its BEGIN:VCARD in turn, and in its line ends.
    const std::string head = "BEGIN:VCARD\nN:Li;Na;;;\nNOTE:";
    for (size_t shift = 0; shift < 26; ++shift) {
        SCOPED_TRACE(shift);
        const std::string text = head + std::string((1 << 20) - head.size() - 11 - shift, 'x') + "\nEND:VCARD\n" +
                                 utf16(kThreeNames, shift % 2 == 0).substr(2);
        std::ofstream(AddressBook::path(), std::ios::binary | std::ios::trunc) << text;
        const auto read = AddressBook::contactsIn(AddressBook::path(), nullptr);
        ASSERT_EQ(read.size(), 4u);
        EXPECT_EQ(read[0].lastName, "Li");
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(read[i + 1].lastName, kThreeContacts[i].lastName);
            EXPECT_EQ(read[i + 1].firstName, kThreeContacts[i].firstName);
            EXPECT_EQ(read[i + 1].phones, kThreeContacts[i].phones);
        }
    }

    // A kept picture's folded lines (CRLF, as phones export) across the pieces' boundary at each
    // byte of a line in turn, then one cut short by the next export's BEGIN:VCARD: read as the
    // whole text reads.
    const std::string folded = "/9j/4" + std::string(300, 'A') + "Q==";
    std::string lines;
    for (size_t at = 0; at < folded.size(); at += 75) lines += (at ? "\r\n " : "") + folded.substr(at, 75);
    const std::string pictures = "\r\nEND:VCARD\r\nBEGIN:VCARD\r\nN:Wang;Fang;;;\r\nPHOTO;ENCODING=b:" + lines +
                                 "\r\nEND:VCARD\r\nBEGIN:VCARD\r\nN:Cut;;;;\r\nPHOTO;ENCODING=b:" + lines.substr(0, 170) +
                                 card("N:Zhang;Wei;;;\nTEL:13912345678\n");
    for (size_t shift = 0; shift < 80; ++shift) {
        SCOPED_TRACE(shift);
        const std::string text = head + std::string((1 << 20) - head.size() - 120 - shift, 'x') + pictures;
        std::ofstream(AddressBook::path(), std::ios::binary | std::ios::trunc) << text;
        const auto read = AddressBook::contactsIn(AddressBook::path());
        const auto whole = parseVCards(text);
        ASSERT_EQ(read.size(), 3u) << "nothing of the cut card";
        ASSERT_EQ(whole.size(), read.size());
        EXPECT_EQ(read[1].photo, core::base64DecodeLenient(folded));
        for (size_t i = 0; i < read.size(); ++i) {
            EXPECT_EQ(read[i].lastName, whole[i].lastName) << i;
            EXPECT_EQ(read[i].phones, whole[i].phones) << i;
            EXPECT_EQ(read[i].photo, whole[i].photo) << i;
        }
    }
    std::filesystem::remove(AddressBook::path());
}

TEST(AddressBook, TakesAnyTextWithoutCrashing) {
    const std::string pieces[] = {"BEGIN:VCARD\n", "END:VCARD\n", "N:", "TEL:", "PHOTO;ENCODING=b:", ";", ":", "\\",
                                  "=", "=E6", "QUOTED-PRINTABLE", "\r\n ", "\n\t", "data:;base64,", "\"", "\xff", "\0"};
    uint32_t seed = 12345;
    for (int round = 0; round < 300; ++round) {
        std::string text;
        for (int i = 0; i < 40; ++i) {
            seed = seed * 1664525u + 1013904223u;
            text += pieces[(seed >> 16) % std::size(pieces)];
        }
        for (const Contact& contact : parseVCards(text)) EXPECT_LE(contact.phones.size(), 40u);
    }
}

TEST(AddressBook, AnswersAtOnceAndReadsNothingWithoutAccess) {
    std::ofstream(AddressBook::path()) << "BEGIN:VCARD\nN:Wang;Wu;;;\nTEL:13812345678\nEND:VCARD\n";
    AddressBook& book = AddressBook::shared();
    std::optional<bool> answer;
    book.requestAccess([&](bool granted) { answer = granted; });
    EXPECT_EQ(answer, true);
    EXPECT_EQ(book.contacts().size(), 1u);

    book.setAccessGranted(false);
    book.requestAccess([&](bool granted) { answer = granted; });
    EXPECT_EQ(answer, false);
    EXPECT_TRUE(book.contacts().empty());
    book.setAccessGranted(true);  // the shared book outlives the test
}

namespace {

// Calls visit(c, piece) for each character of a UTF-8 text: c < 0 for an ill-formed byte, and
// piece the bytes it was read from.
template <typename Visit>
void eachCharacter(const std::string& text, Visit visit) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        visit(c, std::string_view(text).substr(size_t(start), size_t(i - start)));
    }
}

// A reading as one line of the pinned file: tabs, line breaks and other controls (and bidi
// controls) are written as \u{…}, so each reading stays on its line and every byte shows.
std::string shown(const std::string& text) {
    std::string out;
    eachCharacter(text, [&](UChar32 c, std::string_view piece) {
        const bool hidden = c < 0 || c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) ||
                            (c >= 0x2066 && c <= 0x2069) || c == '\\';
        if (!hidden) {
            out += piece;
            return;
        }
        char code[16];
        std::snprintf(code, sizeof code, c < 0 ? "\\x{%02X}" : "\\u{%X}", c < 0 ? uint8_t(piece[0]) : unsigned(c));
        out += code;
    });
    return out;
}

// A name as the reader keeps it: controls and bidi controls leave names.
std::string withoutControls(const std::string& text) {
    std::string out;
    eachCharacter(text, [&](UChar32 c, std::string_view piece) {
        if (!((c >= 0x80 && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069))) out += piece;
    });
    return out;
}

// Every card of every file of the corpus as it reads: a line per file with its count of cards,
// and a line per field a card holds or was written with (name, organisation, phones), each that
// does not read as written followed by what was. Cards are matched to the written ones by their
// phone numbers (each is the corpus's only card of its number), so a card lost to a cut shows
// as a line of its own.
std::string corpusReadings() {
    namespace corpus = tallyo::test::corpus;
    std::string out;
    auto line = [&](const std::string& file, const std::string& card, const std::string& field, const std::string& reading,
                    const std::string& written) {
        if (reading.empty() && written.empty()) return;
        out += file + "\t" + card + "\t" + field + "\t" + shown(reading);
        if (reading != written) out += "\t# written " + shown(written);
        out += "\n";
    };
    for (const corpus::File& file : corpus::files()) {
        const std::vector<Contact> read = parseVCards(file.bytes);
        line(file.id, "-", "cards", std::to_string(read.size()), std::to_string(file.written.size()));
        size_t next = 0;  // the first written card not yet matched
        for (size_t i = 0; i < read.size(); ++i) {
            const Contact& contact = read[i];
            std::string phones;
            for (const std::string& phone : contact.phones) phones += (phones.empty() ? "" : ",") + phone;
            size_t match = next;
            while (match < file.written.size() && file.written[match].phone != phones) ++match;
            if (match == file.written.size()) match = next;
            for (; next < match; ++next) line(file.id, "lost " + std::to_string(next + 1), "N", "", "(a card)");
            corpus::Person person = next < file.written.size() ? file.written[next++] : corpus::Person{};
            const bool named = !person.family.empty() || !person.given.empty();
            const std::string card = std::to_string(i + 1);
            line(file.id, card, "N", contact.lastName + ";" + contact.firstName,
                 withoutControls(named ? person.family + ";" + person.given : ";" + person.full));
            line(file.id, card, "ORG", contact.organization, withoutControls(person.organization));
            line(file.id, card, "TEL", phones, person.phone);
        }
        for (; next < file.written.size(); ++next) line(file.id, "lost " + std::to_string(next + 1), "N", "", "(a card)");
    }
    return out;
}

}  // namespace

// Every reading of a corpus of real exports, alone and joined, whole and cut, is pinned in
// fixtures/contacts/readings.txt: a change to any shows here, line by line. When a change is
// meant, TALLYO_PIN_READINGS=1 writes the file anew, to be read over and committed with it.
TEST(AddressBook, ReadsTheCorpusAsPinned) {
    const std::filesystem::path pinned = std::filesystem::path(TALLYO_SOURCE_DIR) / "fixtures/contacts/readings.txt";
    const std::string readings = corpusReadings();
    if (const char* pin = std::getenv("TALLYO_PIN_READINGS"); pin && std::string(pin) == "1") {
        std::ofstream(pinned, std::ios::binary | std::ios::trunc) << readings;
        GTEST_SKIP() << "pinned " << pinned;
    }
    std::ifstream file(pinned, std::ios::binary);
    ASSERT_TRUE(file) << pinned;
    const std::string expected((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Lines are matched by file, card and field, so one changed reading is one difference.
    auto keyed = [](const std::string& text) {
        std::map<std::string, std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            size_t cut = 0;
            for (int tab = 0; tab < 3 && cut != std::string::npos; ++tab) cut = line.find('\t', cut + (tab > 0));
            lines[line.substr(0, cut)] = line;
        }
        return lines;
    };
    const auto want = keyed(expected), got = keyed(readings);
    size_t differences = 0;
    auto differ = [&](const std::string& key, const std::string& pinnedLine, const std::string& readLine) {
        if (pinnedLine != readLine && differences++ < 60)
            ADD_FAILURE() << key << "\n  pinned: " << pinnedLine << "\n  reads:  " << readLine;
    };
    for (const auto& [key, line] : want) differ(key, line, got.contains(key) ? got.at(key) : "(none)");
    for (const auto& [key, line] : got)
        if (!want.contains(key)) differ(key, "(none)", line);
    EXPECT_EQ(differences, 0u) << "readings differ from " << pinned;
}

// A book is read in pieces as it comes, wherever the pieces end: every file of the corpus reads
// in pieces of one byte (a piece ends at every byte) and of other sizes as it reads whole, and so
// does each file of fixtures/contacts below, which reads whole as its row says.
TEST(AddressBook, ReadsTheCorpusInPiecesAsWhole) {
    namespace corpus = tallyo::test::corpus;
    struct Fixture {
        std::string name;
        std::vector<std::string> givenNames;  // of its cards read whole
    };
    const Fixture fixtures[] = {
        // After a UTF-8 mark, FE FF then plain bytes ("EL;TYPE=..."), no UTF-16 unit: no part in
        // UTF-16 starts there, and the card's END:VCARD ends it. The mark stood at a piece's
        // start, where the UTF-8 mark before it was no longer seen.
        {"utf16-mark-before-plain-bytes.vcf", {"张"}},
        // A card whose last lines are UTF-16 after a UTF-8 mark and a UTF-16 one: the part starts
        // at its mark in pieces too, where the UTF-8 mark before it ended the piece before.
        {"utf8-mark-then-utf16-mark-inside-a-card.vcf", {"Na"}},
    };
    std::vector<corpus::File> files = corpus::files();
    for (const Fixture& fixture : fixtures) {
        std::ifstream in(std::filesystem::path(TALLYO_SOURCE_DIR) / "fixtures/contacts" / fixture.name, std::ios::binary);
        corpus::File file{fixture.name, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), {}};
        EXPECT_FALSE(file.bytes.empty()) << fixture.name;
        const std::vector<Contact> whole = parseVCards(file.bytes);
        std::vector<std::string> given;
        for (const Contact& contact : whole) given.push_back(contact.firstName);
        EXPECT_EQ(given, fixture.givenNames) << fixture.name;
        files.push_back(std::move(file));
    }
    for (const corpus::File& file : files) {
        const std::vector<Contact> whole = parseVCards(file.bytes);
        for (size_t piece : {1, 2, 3, 7, 64, 1000}) {
            const std::vector<Contact> pieces = parseVCards(file.bytes, piece);
            EXPECT_EQ(pieces.size(), whole.size()) << file.id << " in pieces of " << piece;
            for (size_t i = 0; i < std::min(pieces.size(), whole.size()); ++i) {
                EXPECT_EQ(pieces[i].lastName, whole[i].lastName) << file.id << " in pieces of " << piece << ", card " << i;
                EXPECT_EQ(pieces[i].firstName, whole[i].firstName) << file.id << " in pieces of " << piece << ", card " << i;
                EXPECT_EQ(pieces[i].organization, whole[i].organization) << file.id << " in pieces of " << piece << ", card " << i;
                EXPECT_EQ(pieces[i].phones, whole[i].phones) << file.id << " in pieces of " << piece << ", card " << i;
            }
        }
    }
}

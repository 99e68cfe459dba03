#pragma once
// A corpus of contacts files shaped as real exporters write them: phones of one character set
// each (GBK, Big5, UTF-8 with and without a mark, UTF-16 of either order with and without marks,
// Windows-1252, and the sets of Japanese, Korean and Russian phones), each alone, joined in pairs
// in both orders, in threes and fours, and cut short (at odd and even bytes, inside a line, inside
// BEGIN:VCARD) before the next export; and exporters' layouts (folded lines, quoted-printable,
// CHARSET labels right and wrong, pictures, notes and addresses, vCard 3.0 and 4.0, lines of
// blanks between cards). Deterministic: the same files every run, so their readings
// can be pinned and every change to one is seen.
#include <string>
#include <string_view>
#include <vector>

#include <unicode/ucnv.h>

namespace tallyo::test::corpus {

// A card as its owner wrote it (UTF-8).
struct Person {
    std::string family, given, full, organization, phone;
};

// How an exporter lays out its cards.
enum class Style {
    kPlain,            // vCard 2.1, each value as it is
    kFolded,           // long lines folded (a space starts each continuation)
    kQuotedPrintable,  // Android: CHARSET and QUOTED-PRINTABLE, soft breaks at 76 columns
    kOutlook,          // Outlook: QUOTED-PRINTABLE without CHARSET, soft breaks before spaces
    kLabelled,         // CHARSET naming the export's set
    kWrongLabel,       // CHARSET=UTF-8 on bytes of another set
    kPhotoNoteAdr,     // a PHOTO in folded base64, a NOTE and an ADR
    kVcard3,           // iOS: VERSION:3.0, PRODID, an item group
    kVcard4,           // VERSION:4.0, "tel:" addresses
    kBlankLines,       // a blank line and a line of blanks after each card
};

// One phone's export.
struct Export {
    std::string id;
    std::string charset;  // the ICU name of its set; "UTF-16LE"/"UTF-16BE" for UTF-16
    bool mark = false;    // it starts with a byte-order mark
    std::string lineEnd = "\r\n";
    std::vector<Person> people;
    Style style = Style::kPlain;
};

// A file of the corpus: its bytes, and the cards it holds as written, in file order.
struct File {
    std::string id;
    std::string bytes;
    std::vector<Person> written;
};

inline std::string encoded(std::string_view text, const std::string& charset) {
    if (charset == "UTF-8") return std::string(text);
    std::string out(text.size() * 4 + 8, '\0');
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = ucnv_convert(charset.c_str(), "UTF-8", out.data(), int32_t(out.size()), text.data(),
                                        int32_t(text.size()), &status);
    out.resize(U_SUCCESS(status) ? size_t(length) : 0);
    return out;
}

// A card's text (UTF-8) as the exporter lays it out.
inline std::string cardText(const Person& person, const std::string& end) {
    std::string text = "BEGIN:VCARD" + end + "VERSION:2.1" + end;
    if (!person.family.empty() || !person.given.empty()) text += "N:" + person.family + ";" + person.given + ";;;" + end;
    if (!person.full.empty()) text += "FN:" + person.full + end;
    if (!person.organization.empty()) text += "ORG:" + person.organization + end;
    if (!person.phone.empty()) text += "TEL;CELL:" + person.phone + end;
    return text + "END:VCARD" + end;
}

inline std::string markOf(const std::string& charset) {
    if (charset == "UTF-8") return "\xef\xbb\xbf";
    if (charset == "UTF-16LE") return "\xff\xfe";
    if (charset == "UTF-16BE") return "\xfe\xff";
    return {};
}

// Where the cuts fall in an export's last card: just after the first bytes of its BEGIN:VCARD
// ("BEGIN:VC"), inside its phone number, and inside its first name character beyond ASCII.
enum class Cut { kBegin, kBeginOdd, kPhone, kPhoneOdd, kName };

inline std::string cutName(Cut cut) {
    switch (cut) {
    case Cut::kBegin: return "cut-in-begin";
    case Cut::kBeginOdd: return "cut-in-begin+1";
    case Cut::kPhone: return "cut-in-tel";
    case Cut::kPhoneOdd: return "cut-in-tel+1";
    case Cut::kName: return "cut-in-name";
    }
    return {};
}

// The CHARSET an exporter writes for its set.
inline std::string labelOf(const std::string& charset) {
    if (charset == "GBK") return "GB2312";
    if (charset == "Big5") return "BIG5";
    if (charset == "windows-1252") return "ISO-8859-1";
    return charset;
}

// A value as quoted-printable: bytes beyond ASCII and "=" as =XX, a soft break ("=" at a line's
// end) before 76 columns, or, as Outlook writes it, before a space.
inline std::string quotedPrintable(const std::string& bytes, const std::string& head, const std::string& end, bool outlook) {
    std::string out = head;
    size_t column = head.size();
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        std::string piece(1, c);
        if (byte >= 0x80 || c == '=') {
            static const char* kHex = "0123456789ABCDEF";
            piece = std::string{'=', kHex[byte >> 4], kHex[byte & 15]};
        }
        if ((outlook && c == ' ') || column + piece.size() > 75) {
            out += "=" + end;
            column = 0;
        }
        out += piece;
        column += piece.size();
    }
    return out + end;
}

// A content line folded every 20 bytes, as long lines are: a continuation starts with a space.
inline std::string folded(const std::string& line, const std::string& end) {
    std::string out;
    for (size_t at = 0; at < line.size(); at += 20) out += (at ? end + " " : "") + line.substr(at, 20);
    return out + end;
}

// A card's bytes as the export's style lays them out.
inline std::string cardBytes(const Export& phone, const Person& person) {
    if (phone.style == Style::kPlain) return encoded(cardText(person, phone.lineEnd), phone.charset);
    const std::string& end = phone.lineEnd;
    const std::string version = phone.style == Style::kVcard3 ? "3.0" : phone.style == Style::kVcard4 ? "4.0" : "2.1";
    std::string out = "BEGIN:VCARD" + end + "VERSION:" + version + end;
    if (phone.style == Style::kVcard3 || phone.style == Style::kVcard4) out += "PRODID:-//Apple Inc.//iPhone OS 17.0//EN" + end;
    auto line = [&](const std::string& name, const std::string& value) {
        const std::string bytes = encoded(value, phone.charset);
        switch (phone.style) {
        case Style::kQuotedPrintable:
            out += quotedPrintable(bytes, name + ";CHARSET=" + labelOf(phone.charset) + ";ENCODING=QUOTED-PRINTABLE:", end, false);
            break;
        case Style::kOutlook: out += quotedPrintable(bytes, name + ";ENCODING=QUOTED-PRINTABLE:", end, true); break;
        case Style::kLabelled: out += name + ";CHARSET=" + labelOf(phone.charset) + ":" + bytes + end; break;
        case Style::kWrongLabel: out += name + ";CHARSET=UTF-8:" + bytes + end; break;
        case Style::kFolded: out += folded(name + ":" + bytes, end); break;
        default: out += name + ":" + bytes + end; break;
        }
    };
    if (!person.family.empty() || !person.given.empty()) line("N", person.family + ";" + person.given + ";;;");
    if (!person.full.empty()) line("FN", person.full);
    if (!person.organization.empty()) line("ORG", person.organization);
    if (phone.style == Style::kPhotoNoteAdr) {
        line("NOTE", person.family + person.given + person.full + " 1");
        line("ADR;TYPE=WORK", ";;" + person.organization + person.family + " 2;;;;");
        out += "PHOTO;ENCODING=BASE64;TYPE=JPEG:/9j/4AAQSkZJRgABAQEASABIAAD" + end + " /2wBDAAMCAgICAgMCAgIDAwMDBAYEBAQEBAgGBgUGCQgKCgkICQkKDA8MCgsO" + end +
               " CwkJDRENDg8QEBEQCgwSExIQEw8QEBD/" + end + end;
    }
    if (!person.phone.empty()) {
        if (phone.style == Style::kVcard3) out += "item1.TEL;type=CELL;type=VOICE;type=pref:" + person.phone + end + "item1.X-ABLabel:mobile" + end;
        else if (phone.style == Style::kVcard4) out += "TEL;VALUE=uri;TYPE=cell:tel:" + person.phone + end;
        else out += "TEL;CELL:" + person.phone + end;
    }
    out += "END:VCARD" + end;
    if (phone.style == Style::kBlankLines) out += end + "  \t " + end;
    return out;
}

inline std::string exportBytes(const Export& phone) {
    std::string bytes = phone.mark ? markOf(phone.charset) : "";
    for (const Person& person : phone.people) bytes += cardBytes(phone, person);
    return bytes;
}

// The export cut inside its last card; nothing when the cut falls nowhere.
inline std::string cutBytes(const Export& phone, Cut cut) {
    std::string head = phone.mark ? markOf(phone.charset) : "";
    for (size_t i = 0; i + 1 < phone.people.size(); ++i) head += encoded(cardText(phone.people[i], phone.lineEnd), phone.charset);
    const std::string last = cardText(phone.people.back(), phone.lineEnd);
    size_t at = std::string::npos;
    switch (cut) {
    case Cut::kBegin:
    case Cut::kBeginOdd: at = 8; break;
    case Cut::kPhone:
    case Cut::kPhoneOdd:
        if (const size_t tel = last.find("TEL;CELL:"); tel != std::string::npos) at = tel + 9 + 5;
        break;
    case Cut::kName:
        for (size_t i = 0; i < last.size(); ++i)
            if (static_cast<unsigned char>(last[i]) >= 0x80) {
                at = i;
                break;
            }
        break;
    }
    if (at == std::string::npos) return {};
    std::string tail = encoded(last.substr(0, at), phone.charset);
    // The next byte too: inside a pair, or half a UTF-16 unit.
    const std::string rest = encoded(last.substr(at), phone.charset);
    const bool odd = cut == Cut::kBeginOdd || cut == Cut::kPhoneOdd || cut == Cut::kName;
    if (odd && !rest.empty()) tail += rest[0];
    return head + tail;
}

inline std::vector<Export> exports() {
    std::vector<Export> phones;
    // An old mainland phone: GBK, names of common GB2312 characters, characters beyond it, traditional
    // ones whose pairs are led by C2 beside ASCII, and pairs that are UTF-8 too.
    phones.push_back({"gbk", "GBK", false, "\r\n",
                      {{"张", "伟", "", "", "13800138000"},
                       {"", "Jack 聰", "", "", "13800138001"},
                       {"王", "芳", "", "中国平安", "13800138002"},
                       {"Li", "聰", "", "", "13800138003"},
                       {"", "", "Amy 職", "", "13800138004"},
                       {"刘", "洋", "", "IBM 聯", "13800138005"},
                       {"朱", "镕基", "", "", "13800138006"},
                       {"郑", "爽", "", "", "13800138007"},
                       {"谢", "伟", "", "", "13800138008"},
                       {"Smith", "John", "", "平安保险", "13800138009"},
                       {"王", "喆", "", "", "13800138010"},
                       {"陈", "静", "", "", "13800138011"}}});
    // A Taiwanese phone: Big5.
    phones.push_back({"big5", "Big5", false, "\r\n",
                      {{"陳", "大文", "", "國泰人壽", "0912345600"},
                       {"張", "偉", "", "", "0912345601"},
                       {"林", "志明", "", "", "0912345602"},
                       {"黃", "美玲", "", "", "0912345603"},
                       {"劉", "德華", "", "", "0912345604"},
                       {"", "", "Amy 陳", "", "0912345605"},
                       {"吳", "建國", "", "", "0912345606"},
                       {"蔡", "英文", "", "", "0912345607"}}});
    // Names whose bytes read as common characters in both GBK and Big5, in runs of each set.
    phones.push_back({"gbk-both", "GBK", false, "\r\n",
                      {{"李", "娜", "", "", "13900139000"},
                       {"陈", "静", "", "", "13900139001"},
                       {"黄", "磊", "", "", "13900139002"},
                       {"林", "峰", "", "", "13900139003"},
                       {"马", "超", "", "", "13900139004"},
                       {"罗", "明", "", "", "13900139005"},
                       {"梁", "静", "", "", "13900139006"},
                       {"韩", "梅", "", "", "13900139007"}}});
    phones.push_back({"big5-both", "Big5", false, "\r\n",
                      {{"陳", "國華", "", "", "0922000000"},
                       {"黃", "國華", "", "", "0922000001"},
                       {"楊", "國華", "", "", "0922000002"},
                       {"謝", "國華", "", "", "0922000003"},
                       {"郭", "國華", "", "", "0922000004"},
                       {"曾", "國華", "", "", "0922000005"}}});
    // A new phone: UTF-8, with emoji, modifier letters, accents written as marks (NFD), and a C1
    // control and bidi overrides that leave names.
    const std::vector<Person> newPhone = {{"上官", "婉儿", "", "友邦保险", "13700137000"},
                                          {"", "Яна", "", "Согаз", "13700137001"},
                                          {"张", "伟👍🏻", "", "", "13700137002"},
                                          {"", "", "👨‍👩‍👧 一家", "", "13700137003"},
                                          {"ʻAkaka", "Daniel", "", "", "13700137004"},
                                          {"ʿAlī", "ʾAmr", "", "", "13700137005"},
                                          {"Mu\u0308ller", "Jose\u0301", "", "", "13700137006"},
                                          {"王\u0085", "\u202e芳", "", "", "13700137007"},
                                          {"李", "娜🇨🇳", "", "", "13700137008"},
                                          {"欧阳", "娜娜", "", "", "13700137009"}};
    phones.push_back({"utf8", "UTF-8", false, "\n", newPhone});
    phones.push_back({"utf8-mark", "UTF-8", true, "\r\n", newPhone});
    // Windows "Unicode" exports.
    const std::vector<Person> windowsPhone = {{"王", "小明", "", "", "13812345678"},
                                              {"Nguyễn", "Văn An", "", "", "0901234567"},
                                              {"", "", "张伟", "中国人寿", "13612345678"},
                                              {"Иванова", "Яна", "", "", "79161234567"},
                                              {"李", "娜", "", "", "13512345678"}};
    phones.push_back({"utf16le-mark", "UTF-16LE", true, "\r\n", windowsPhone});
    phones.push_back({"utf16be-mark", "UTF-16BE", true, "\r\n", windowsPhone});
    phones.push_back({"utf16le", "UTF-16LE", false, "\r\n", windowsPhone});
    phones.push_back({"utf16be", "UTF-16BE", false, "\r\n", windowsPhone});
    // A European desk tool: Windows-1252.
    phones.push_back({"cp1252", "windows-1252", false, "\r\n",
                      {{"Müller", "Hans", "", "Müller & Söhne", "+49301234567"},
                       {"Rößler", "Jörg", "", "", "+49301234568"},
                       {"Ó Briain", "Dara", "", "", "+353861234567"},
                       {"O’Brien", "Seán", "", "", "+353861234568"},
                       {"Ibáñez", "José", "", "", "+34612345678"},
                       {"", "Conceição", "", "", "+351912345678"}}});
    // Phones of other countries.
    phones.push_back({"shift_jis", "Shift_JIS", false, "\r\n",
                      {{"山田", "太郎", "", "", "09012345678"}, {"佐藤", "花子", "", "", "09012345679"},
                       {"鈴木", "一郎", "", "", "09012345670"}}});
    phones.push_back({"euc-kr", "EUC-KR", false, "\r\n",
                      {{"김", "민준", "", "", "01012345678"}, {"이", "서연", "", "", "01012345679"},
                       {"박", "지훈", "", "", "01012345670"}}});
    phones.push_back({"koi8-r", "KOI8-R", false, "\r\n",
                      {{"Петров", "Иван", "", "", "79161234500"}, {"Смирнова", "Ольга", "", "", "79161234501"},
                       {"Кузнецов", "Олег", "", "", "79161234502"}}});
    phones.push_back({"cp1251", "windows-1251", false, "\r\n",
                      {{"Петров", "Иван", "", "", "79161234510"}, {"Смирнова", "Ольга", "", "", "79161234511"},
                       {"Кузнецов", "Олег", "", "", "79161234512"}}});
    // Exporters' layouts: folded lines, quoted-printable (Android, Outlook), CHARSET right and
    // wrong, pictures with notes and addresses, vCard 3.0 and 4.0, lines of blanks between cards.
    const std::vector<Person> layoutGbk = {{"张", "伟", "", "平安保险", "13600136000"},
                                           {"王", "芳", "", "", "13600136001"},
                                           {"欧阳", "娜娜", "", "中国人寿保险股份有限公司上海分公司", "13600136002"},
                                           {"", "", "陈静", "", "13600136003"}};
    auto layout = [&](const std::string& id, const std::string& charset, Style style, std::vector<Person> people,
                      const std::string& prefix) {
        for (size_t i = 0; i < people.size(); ++i) people[i].phone = prefix + std::to_string(100 + i);
        phones.push_back({id, charset, false, "\r\n", std::move(people), style});
    };
    layout("gbk-folded", "GBK", Style::kFolded, layoutGbk, "1350000");
    layout("gbk-qp", "GBK", Style::kQuotedPrintable, layoutGbk, "1350001");
    layout("gbk-outlook", "GBK", Style::kOutlook, layoutGbk, "1350002");
    layout("gbk-labelled", "GBK", Style::kLabelled, layoutGbk, "1350003");
    layout("gbk-wrong-label", "GBK", Style::kWrongLabel, layoutGbk, "1350004");
    layout("gbk-photo", "GBK", Style::kPhotoNoteAdr, layoutGbk, "1350005");
    layout("gbk-blank", "GBK", Style::kBlankLines, layoutGbk, "1350006");
    layout("big5-qp", "Big5", Style::kQuotedPrintable, {{"陳", "大文", "", "國泰人壽"}, {"林", "志明"}, {"", "", "黃美玲"}}, "0933000");
    layout("big5-photo", "Big5", Style::kPhotoNoteAdr, {{"陳", "大文", "", "國泰人壽"}, {"林", "志明"}, {"", "", "黃美玲"}}, "0933001");
    const std::vector<Person> layoutUtf8 = {{"上官", "婉儿", "", "友邦保险"}, {"", "Яна", "", "Согаз"}, {"Nguyễn", "Văn An"},
                                            {"", "", "张伟 👍🏻", ""}, {"Müller", "Jörg", "", "Müller & Söhne"}};
    layout("utf8-folded", "UTF-8", Style::kFolded, layoutUtf8, "1350010");
    layout("utf8-qp", "UTF-8", Style::kQuotedPrintable, layoutUtf8, "1350011");
    layout("utf8-outlook", "UTF-8", Style::kOutlook, layoutUtf8, "1350012");
    layout("utf8-3.0", "UTF-8", Style::kVcard3, layoutUtf8, "1350013");
    layout("utf8-4.0", "UTF-8", Style::kVcard4, layoutUtf8, "1350014");
    layout("utf8-blank", "UTF-8", Style::kBlankLines, layoutUtf8, "1350015");
    layout("cp1252-qp", "windows-1252", Style::kQuotedPrintable, {{"Müller", "Hans"}, {"Ó Briain", "Dara"}}, "4930100");
    // Shapes rules before misread: ASCII beside GBK characters led 81-A0 and beside pairs whose
    // second byte is in the ASCII range (乂 is 81 56), ASCII beside pairs that are two-byte UTF-8
    // forms (脌 is C3 80, Big5 瞿 is C2 A3), a Big5 export opening with names both sets read, GBK
    // and Big5 names whose bytes are well-formed UTF-8 (卢梅, 陆毛, 簡瓊), two-part Russian names.
    layout("gbk-ascii-pairs", "GBK", Style::kPlain,
           {{"李", "娜", "", "IBM 偀"}, {"王", "芳", "", "IBM 儉"}, {"墍", "妧"}, {"张", "伟", "", "IBM 乂"},
            {"", "Jack 脌"}, {"刘", "洋", "", "ABC 墍"}, {"赵", "丽", "", "IBM 脌"}},
           "1350020");
    layout("big5-ascii-pairs", "Big5", Style::kPlain, {{"陳", "大文", "", "IBM 瞿"}, {"林", "志明", "", "IBM 乂"}, {"", "Amy 瞿"}},
           "0933002");
    layout("big5-opening-both", "Big5", Style::kPlain,
           {{"陳", "國華"}, {"黃", "國華"}, {"簡", "瓊"}, {"羅", "耀"}, {"陳", "大文"}, {"林", "志明"}}, "0933003");
    layout("gbk-utf8-like", "GBK", Style::kPlain, {{"卢", "梅"}, {"陆", "毛"}, {"张", "伟"}, {"郑", "爽"}}, "1350021");
    layout("big5-utf8-like", "Big5", Style::kPlain, {{"簡", "瓊"}, {"陳", "大文"}}, "0933004");
    layout("cp1251-two-parts", "windows-1251", Style::kPlain, {{"Петрова", "Анна"}, {"Смирнова", "Ольга"}}, "7916000");
    layout("koi8-r-two-parts", "KOI8-R", Style::kPlain, {{"Петрова", "Анна"}, {"Смирнова", "Ольга"}}, "7916001");
    return phones;
}

inline const Export& exportNamed(const std::vector<Export>& phones, const std::string& id) {
    for (const Export& phone : phones)
        if (phone.id == id) return phone;
    return phones.front();
}

inline std::vector<File> files() {
    const std::vector<Export> phones = exports();
    std::vector<File> out;
    auto add = [&](const std::vector<std::string>& ids) {
        File file;
        for (const std::string& id : ids) {
            const Export& phone = exportNamed(phones, id);
            file.id += (file.id.empty() ? "" : "+") + id;
            file.bytes += exportBytes(phone);
            file.written.insert(file.written.end(), phone.people.begin(), phone.people.end());
        }
        out.push_back(std::move(file));
    };
    for (const Export& phone : phones) add({phone.id});
    // Pairs in both orders, of the sets a contacts file of this app's users is made of.
    const std::vector<std::string> joinable = {"gbk",          "big5",         "gbk-both", "big5-both", "utf8",
                                               "utf8-mark",    "utf16le-mark", "utf16be",  "cp1252"};
    for (const std::string& a : joinable)
        for (const std::string& b : joinable)
            if (a != b) add({a, b});
    for (const std::string other : {"shift_jis", "euc-kr", "koi8-r", "cp1251"}) {
        add({"gbk", other});
        add({other, "gbk"});
        add({"utf8", other});
        add({other, "big5"});
    }
    // Threes and fours.
    for (const std::vector<std::string>& ids : std::vector<std::vector<std::string>>{
             {"gbk", "big5", "utf8"},
             {"utf8-mark", "gbk", "big5"},
             {"big5", "utf8-mark", "gbk"},
             {"gbk-both", "big5-both", "gbk-both"},
             {"big5-both", "gbk-both", "big5-both"},
             {"big5", "gbk-both", "big5"},
             {"gbk", "big5-both", "gbk"},
             {"utf16le-mark", "gbk", "utf16be-mark"},
             {"utf16le", "utf16be", "utf8"},
             {"cp1252", "gbk", "utf8-mark"},
             {"gbk", "utf8-mark", "big5", "utf16le-mark"},
             {"utf8-mark", "gbk-both", "big5-both", "cp1252"},
             {"utf16be-mark", "big5", "utf8", "gbk"},
             {"big5-both", "utf16le", "gbk-both", "utf8-mark"},
             {"cp1252", "utf16be", "gbk", "big5"}})
        add(ids);
    // The layouts and shapes (each alone above) joined, beside the exports they were misread beside.
    for (const std::vector<std::string>& ids : std::vector<std::vector<std::string>>{
             {"gbk-folded", "utf8-folded"},      {"utf8-folded", "gbk-folded"},     {"gbk-qp", "big5-qp"},
             {"utf8-qp", "gbk-qp"},              {"gbk-outlook", "utf8-outlook"},   {"utf8-outlook", "gbk"},
             {"gbk-labelled", "gbk-both"},       {"gbk-both", "gbk-labelled"},      {"gbk-wrong-label", "big5"},
             {"big5", "gbk-wrong-label"},        {"gbk-photo", "utf8-4.0"},         {"big5-photo", "gbk-photo"},
             {"utf8-3.0", "gbk"},                {"utf8-3.0", "gbk-both"},          {"gbk", "utf8-4.0"},
             {"gbk-blank", "utf16le-mark"},      {"utf8-blank", "utf16le"},         {"utf8", "gbk-blank", "utf16be"},
             {"gbk-ascii-pairs", "big5"},        {"gbk", "gbk-ascii-pairs"},        {"big5", "big5-ascii-pairs"},
             {"utf16le-mark", "big5-opening-both"}, {"utf8", "big5-opening-both"}, {"gbk", "gbk-both", "big5"},
             {"utf8-mark", "gbk-utf8-like"},     {"utf8-mark", "big5-utf8-like"},   {"utf8-mark", "gbk-utf8-like", "big5-utf8-like"},
             {"gbk", "cp1251-two-parts"},        {"koi8-r-two-parts", "gbk"},       {"cp1252-qp", "gbk-qp"}})
        add(ids);
    // An export cut short, then another.
    const std::vector<std::string> cutFirst = {"gbk", "big5", "utf8", "utf8-mark", "utf16le-mark", "utf16be-mark", "cp1252"};
    const std::vector<std::string> after = {"gbk", "big5", "utf8-mark", "utf16be-mark", "utf16le", "utf16be"};
    for (const std::string& a : cutFirst)
        for (Cut cut : {Cut::kBegin, Cut::kBeginOdd, Cut::kPhone, Cut::kPhoneOdd, Cut::kName})
            for (const std::string& b : after) {
                const Export& first = exportNamed(phones, a);
                const Export& second = exportNamed(phones, b);
                std::string bytes = cutBytes(first, cut);
                if (bytes.empty()) continue;
                File file{a + "(" + cutName(cut) + ")+" + b, bytes + exportBytes(second), {}};
                file.written.assign(first.people.begin(), first.people.end() - 1);
                file.written.insert(file.written.end(), second.people.begin(), second.people.end());
                out.push_back(std::move(file));
            }
    return out;
}

}  // namespace tallyo::test::corpus

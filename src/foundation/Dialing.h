#pragma once
// Telephone calls and mail links: a saved number is handed to the desktop's dialler as it was
// written, a page's link as what it can dial; a page's mail link to the desktop's mail program.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The number a call to `text` hands over: the text without its control characters; empty when
// nothing is left but white space, controls and invisible format characters (no number).
std::string callableNumber(const std::string& text);
// The address a call to `text` opens: "tel://" and its callable number, its bytes other than
// letters, digits and "+-.()*" escaped (%XX), so it stays one address; nullopt for no number.
std::optional<std::string> callAddress(const std::string& text);
// Hands the call to the desktop (Application::openURL). Where nothing on this desktop takes it,
// an alert says so and shows the number, to be dialled another way. False (nothing done) for no
// number.
bool callNumber(const std::string& text);
// Tells the person there is no number to call: the alert "提示" / "您没有保存该用户的手机号" / "确定".
void showNoNumberAlert();
// The number a page's "tel:" link shows: what follows its scheme's "tel:" (or "tel://"), its
// escapes decoded, without its parameters (";name=value": "phone-context", "ext"…).
std::string dialLinkNumber(const std::string& address);
// The longest number a link may dial, in the characters dialableNumber keeps.
inline constexpr size_t kLongestDialableNumber = 64;
// What a link's number dials, as it is shown and handed over: digits (of any script, as ASCII),
// "+ * # , ;" and the separators "- . ( )" and space (full-width forms as their ASCII ones); a
// run of letters between two parts of the number ("转", "ext", "p") is a pause (","), and what
// else the text holds (controls, bidi and other invisible characters, signs) is dropped. So it
// is plain ASCII, shown left to right as it is dialled. Empty when it holds no digit.
std::string dialableNumber(const std::string& text);
// A page's "tel:" link: asks whether to dial the number it dials (the alert titled with the
// number, "拨打" / "取消") and calls it on "拨打"; a link with no number, or with a number longer
// than kLongestDialableNumber, says so and dials nothing.
void askToDial(const std::string& address);
// A page's "mailto:" link, as it goes to the desktop: its addresses (before "?", and the "to"
// fields), "cc", "subject" and "body" (the first of each), every other field dropped ("bcc",
// "attach"…), the addresses without controls or invisible characters, "cc" and "subject" without
// controls (line breaks included), "subject" without bidi controls too, each escaped again. `recipients` are its addresses and cc, as
// the person reads them.
struct MailLink {
    std::string address;
    std::vector<std::string> recipients;
};
MailLink mailLink(const std::string& address);
// A page's "mailto:" link goes to the desktop as mailLink makes it; where nothing on this desktop
// takes it, an alert says so and shows its recipients (or that it names none), to be written to
// another way.
void openMailLink(const std::string& address);

#pragma once
// Telephone calls and mail links: a saved or shown number is handed to the desktop's dialler as it
// was written, a mail address to the desktop's mail program.
#include <optional>
#include <string>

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
// The number a page's "tel:" link shows: what follows "tel:" (or "tel://"), its escapes decoded.
std::string dialLinkNumber(const std::string& address);
// A page's "tel:" link: asks whether to dial the number it shows (the alert titled with the
// number, "拨打" / "取消") and calls it on "拨打"; a link with no number says so.
void askToDial(const std::string& address);
// A page's "mailto:" link goes to the desktop as it is; where nothing on this desktop takes it,
// an alert says so and shows the address, to be written to another way.
void openMailLink(const std::string& address);

#pragma once
// Telephone calls: a saved or shown number is handed to the desktop's dialler as it was written.
#include <optional>
#include <string>

// The address a call to `text` opens: "tel://" and the text as written, its bytes other than
// letters, digits and "+-.()*" escaped (%XX), so it stays one address; nullopt when the text
// holds no character other than a space.
std::optional<std::string> callAddress(const std::string& text);
// Hands the call to the desktop (Application::openURL). Where nothing on this desktop takes it,
// an alert says so and shows the number, to be dialled another way. False (nothing done) when
// the text holds no character other than a space.
bool callNumber(const std::string& text);
// Tells the person there is no number to call: the alert "提示" / "您没有保存该用户的手机号" / "确定".
void showNoNumberAlert();

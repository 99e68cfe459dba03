// A run of the app's call path in a process of its own, so the desktop it hands the call to is the
// one its environment names (XDG_DATA_HOME, XDG_CONFIG_HOME, ...), read fresh.
//
//   tallyo-call TEXT
//
// It hands calls and mails to the desktop as the app does, calls TEXT (or, for a "mailto:" TEXT,
// opens it as a page's mail link), and writes each alert it showed on standard output as its
// title, a line break, its message and a line break.
#include <iostream>
#include <string>

#include "foundation/Dialing.h"
#include "platform/services/DesktopOpener.h"
#include "platform/ui/Alert.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: tallyo-call TEXT\n";
        return 2;
    }
    services::handCallsToDesktop();
    const std::string text = argv[1];
    if (text.starts_with("mailto:")) openMailLink(text);
    else if (!callNumber(text)) std::cout << "no number\n";
    for (const auto& alert : ui::AlertView::visibleAlerts())
        std::cout << alert->title() << "\n" << alert->message() << "\n";
    return 0;
}

#pragma once
// The page-side scripts of the web view: the bridge object installed before a page's own
// scripts, the refresh of one synchronous value in the page shown, and the user agent pages read.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ui {

// `hosts` below are origins as allowedOriginsOf gives them.
// The script that installs `object` (e.g. "CustomJS") on pages of `hosts`: each of `methods`
// posts {token, method, args} through the message handler `handler`; each of `values` returns
// its text (or null) at once. On other hosts, or when the handler is missing, it does nothing.
std::string bridgeInstallScript(const std::string& object, const std::string& handler, const std::string& token,
                                const std::vector<std::string>& hosts, const std::vector<std::string>& methods,
                                const std::map<std::string, std::optional<std::string>>& values);

// Replaces the synchronous value `name` of the page's bridge object, on allowed hosts only.
std::string bridgeValueRefreshScript(const std::string& object, const std::vector<std::string>& hosts,
                                     const std::string& name, const std::optional<std::string>& text);

// Tells the message handler `handler`, in a script world of its own that the page's scripts
// cannot reach, what a person does to the main document and what the main document itself is
// about to open: "start:<n>" when a press or an activating key (Return, Space) reaches it,
// "more:<n>" for the release or click it ends in (only events the engine itself dispatched,
// trusted, count), and "nav:<n>:<address>" for each navigation of the main document (the
// engine's navigate event), each link of it that is clicked (whoever clicked it: a link may
// lead to a dial or mail address, a page command or a new window, which move no document) and
// each of its forms the engine submits on a click or key (where it sends the form).
// <n> is the person's input the document is answering then: from the moment it began
// answering the input's last event until what that event's dispatch queued without delay has
// run, and for `windowSeconds` at most; else 0.
std::string personInputScript(const std::string& handler, double windowSeconds);

// Takes every paste of the engine's (a key's, the context menu's, a middle press's) in a frame, in
// a script world of its own that the page's scripts cannot reach: it cancels it before the page
// hears it, so the engine reads nothing, and asks the message handler `handler` (registered with a
// reply) for the text: "primary" after a middle press that landed in the editable place with the
// caret (a middle press elsewhere asks for nothing, and the page hears nothing), else "clipboard".
// The answer is [text, cut] (or null: nothing to paste). Where the paste had an editable place
// (any the engine edits: a text field of any type, a text area, an editable element, in a shadow
// root, open or closed), the page hears a cancelable paste event holding the text as "text/plain"
// at the focused element, and unless it cancels it, the text replaces the selection as one edit of
// the engine's (one input event, one undo step; CR and CRLF become line feeds, a one-line field
// gets spaces for them). It posts "dropped" when the place had lost the caret when the text came
// (nothing is given), and "cut" when the text was cut. A paste with no editable place hands the
// page the text in the paste event alone, as a browser does. Control+Z undoes and Control+Shift+Z
// or Control+Y redoes the engine's edits in an editable place, where the page's handlers left
// the key alone.
std::string pasteScript(const std::string& handler);

// Makes navigator.userAgent (and appVersion, derived from it) read `agent`.
std::string userAgentScript(const std::string& agent);

// The origins ("scheme://host:port", lower-case, ports always written, IPv6 hosts in brackets)
// an allow-list entry stands for: a full address its own origin ("http://Example.com/x" gives
// "http://example.com:80"); an entry that names no scheme takes each of `schemes` (http or
// https; others are skipped), "host:port" at that port, a bare host at the scheme's default
// port. Empty for an entry without a host or of another scheme.
std::vector<std::string> allowedOriginsOf(const std::string& entry, const std::vector<std::string>& schemes);

}  // namespace ui

#pragma once
// What the reading screens share: the current user, their analytics events, opening screens
// (the reader directly, others by class name), the article page address the search and the
// older lists build, the end of a list page's load, the hot search words, and the favourite
// mirror kept in the user defaults.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/AppDelegateBase.h"
#include "foundation/PagedList.h"
#include "platform/core/Json.h"
#include "platform/ui/ViewController.h"

class GlobalModel;
class QHBaseViewController;

namespace reading {

// The current user's id, "" when nobody is logged in.
std::string currentUserId();

// Logs `name` with the attribute "view" = `viewName`.
void logEvent(const std::string& name, const std::string& viewName);

// Makes the screen registered as `className`, hands it `values` (its property names as keys),
// hides the tab bar while it is pushed and pushes it animated on `from`'s stack. Null when the
// name is not registered or `from` has no stack.
ui::ViewControllerPtr pushScreen(ui::ViewController& from, const std::string& className, const Json& values = Json());

// Opens the article reader on `from`'s stack: `url` as the opener has it, the article id and the
// opener's record.
void pushArticleReader(ui::ViewController& from, const std::string& url, int64_t articleId, const Json& record);

// The main REST base, "weiyuedu_info/", the article id (escaped) and the user id, or "0" when
// nobody is logged in.
std::string articlePageAddress(const std::string& articleId);

// The answer of load `load` of `screen`'s `list`: the spinner ends and the page goes to the list
// (the caller then reloads what shows it). False, changing nothing, when a refresh superseded
// that load.
bool pageLoaded(QHBaseViewController& screen, PagedList& list, PagedList::Generation load, const Json& data);
// A failed one: the list gives the page back; the message shows for two seconds, or, for a
// refusal the server keeps quiet (`shown` false), the spinner just ends. Nothing happens when a
// refresh superseded that load.
void pageLoadFailed(QHBaseViewController& screen, PagedList& list, PagedList::Generation load, bool shown,
                    const std::optional<std::string>& message);

// Asks for the hot search words with `parameters`, a spinner on `screen` meanwhile. While the
// screen lives, the answer's words go to `deliver` (entries that are not text are left out); a
// failure is said for two seconds, a refusal the server keeps quiet only ends the spinner.
void requestHotKeywords(QHBaseViewController& screen, const Json& parameters,
                        std::function<void(std::vector<std::string> words)> deliver);

// The ids of the user's favourite articles, mirrored in the user default "MicroReadCollect_<id>".
// A copy belongs to the user it was read for and is written back only under that user's key.
class FavouriteMirror {
public:
    static std::string keyFor(const std::string& userid);
    // The mirror of the user logged in now (empty when nobody is).
    static FavouriteMirror current();

    const std::string& owner() const { return owner_; }
    const Json& ids() const { return ids_; }
    bool contains(int64_t id) const;
    void add(int64_t id);
    void remove(int64_t id);
    // Writes the copy under its owner's key; nothing without an owner.
    void save() const;

private:
    std::string owner_;
    Json ids_ = Json::array();
};

}  // namespace reading

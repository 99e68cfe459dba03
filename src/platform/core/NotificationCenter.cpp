/*
 * Keeps a list of named handlers and calls the matching ones, in the order they were added, on the
 * posting thread. addObserver returns a token whose destruction removes the entry. post copies the
 * matching entries under the lock and calls them after releasing it, so a handler may itself add,
 * remove or post.
 */
#include "platform/core/NotificationCenter.h"

#include <nlohmann/json.hpp>

namespace core {

struct NotificationCenter::Entry {
    std::string name;
    Handler handler;
    bool active = true;
};

namespace {

class Token final : public ObserverToken {
public:
    Token(NotificationCenter& center, std::shared_ptr<NotificationCenter::Entry> entry)
        : center_(center), entry_(std::move(entry)) {}
    ~Token() override { center_.remove(entry_); }

private:
    // A plain reference, so the center must outlive its tokens.
    NotificationCenter& center_;
    std::shared_ptr<NotificationCenter::Entry> entry_;
};

}  // namespace

NotificationCenter::NotificationCenter() = default;
NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter() {
    // Never deleted, so tokens destroyed during static teardown still find it alive.
    static NotificationCenter* center = new NotificationCenter();
    return *center;
}

Observer NotificationCenter::addObserver(const std::string& name, Handler handler) {
    auto entry = std::make_shared<Entry>(Entry{name, std::move(handler)});
    {
        std::lock_guard lock(mutex_);
        entries_.push_back(entry);
    }
    return std::make_unique<Token>(*this, entry);
}

void NotificationCenter::remove(const std::shared_ptr<Entry>& entry) {
    std::lock_guard lock(mutex_);
    // Erasing alone would not stop a post that has already copied this entry.
    entry->active = false;
    std::erase(entries_, entry);
}

void NotificationCenter::post(const std::string& name) { post(name, Json(), Json()); }

void NotificationCenter::post(const std::string& name, const Json& object) { post(name, object, Json()); }

void NotificationCenter::post(const std::string& name, const Json& object, const Json& userInfo) {
    std::vector<std::shared_ptr<Entry>> matching;
    {
        std::lock_guard lock(mutex_);
        for (auto& e : entries_)
            if (e->name.empty() || e->name == name) matching.push_back(e);
    }
    // Holds only references to the arguments: a handler must copy what it keeps.
    Notification note{name, object, userInfo};
    for (auto& e : matching) {
        // An observer removed by an earlier handler of this post hears nothing more.
        if (!e->active) continue;
        auto handler = e->handler;
        handler(note);
    }
}

}  // namespace core

// tallyo-stand-in: a stand-in for the app's REST server on loopback, for `./dev run`.
//
//   tallyo-stand-in [--port N] [--host 127.0.0.1] --fixtures DIR
//
// Answers come from DIR/stand-in/<route>/<action>.json, where <route> is the request path
// (the legacy "rest.php" path followed by its "r" route) and <action> the request's "action"
// field (else its "from" field, for routes that choose by it), else <field>-<value>.json for the
// first of the request's fields that has such a file ("ld_id-302.json", "page-2.json"), else
// "_"; a route without an answer is served from DIR/pages/<route>.html, or from the
// page of its longest leading part ("helper/levelinfo/step/3" from
// pages/helper/levelinfo/step.html, every article "weiyuedu_info/<id>/<user>…" from
// pages/weiyuedu_info.html, or from pages/weiyuedu_micro.html when it does not end in ".html");
// a page under /pages/ opened with the user's id ("product-3101_77.html") is the page without
// it ("product-3101.html").
// Pictures posted to "ufiles" are kept in memory
// and served under /uploads/, one record per picture; pieces posted to "api/jokes/add" head the
// first page of "api/jokes/person" for the rest of the run; "MrFavq" turns an article's favourite
// mark (those of the favourites list start marked) and answers with its new state, and
// "MyMrfavq" lists the favourites so turned; a skin applied ("setmytheme") is the one in use in
// the skin lists ("getthemelist"), and a message sent into a conversation ("rqa/answer",
// "rqa/addqa", "addchat") ends that conversation's newest messages ("rww/getqa", "getchat"). Pages are
// served from DIR/pages under /pages/, audio files from DIR/audio under /audio/, the sample push
// messages from DIR/push under /push/ (so a copy of one names the address it came from). A route
// without a fixture gets a JSON envelope with code 404 that names it. Each request is logged as one line without its
// query or body, which may carry passwords. With --port 0 an ephemeral port is chosen; the
// first line on standard output names the address either way. The port is never shared: when
// another program listens on it, the stand-in says so and exits.
// The fixtures name the stand-in as "http://127.0.0.1:8765"; every text it serves (answers and
// pages) names the address it was reached at instead, so pictures and links follow its port.
#include <httplib.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Options {
    std::string host = "127.0.0.1";
    int port = 8765;
    fs::path fixtures;
};

void usage() { std::cerr << "usage: tallyo-stand-in [--port N] [--host ADDRESS] --fixtures DIR\n"; }

std::optional<Options> parseArguments(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        bool hasValue = i + 1 < argc;
        if (argument == "--port" && hasValue) {
            char* end = nullptr;
            long port = std::strtol(argv[++i], &end, 10);
            if (!end || *end || port < 0 || port > 65535) return std::nullopt;
            options.port = static_cast<int>(port);
        } else if (argument == "--host" && hasValue) {
            options.host = argv[++i];
        } else if (argument == "--fixtures" && hasValue) {
            options.fixtures = argv[++i];
        } else {
            return std::nullopt;
        }
    }
    if (options.fixtures.empty()) return std::nullopt;
    return options;
}

// A route piece that may become a file name: letters, digits, "_", "-", "." and no "." or
// ".." piece. Anything else (slashes, encoded separators, NUL bytes) finds no fixture.
bool isSafePiece(const std::string& piece) {
    if (piece.empty() || piece == "." || piece == "..") return false;
    for (unsigned char c : piece) {
        bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                       c == '-' || c == '.';
        if (!allowed) return false;
    }
    return true;
}

// "api//comment/add" → {"api", "comment", "add"}; std::nullopt when a piece is unsafe.
std::optional<std::vector<std::string>> splitRoute(const std::string& route) {
    std::vector<std::string> pieces;
    std::stringstream stream(route);
    std::string piece;
    while (std::getline(stream, piece, '/')) {
        if (piece.empty()) continue;  // doubled or leading slashes
        if (!isSafePiece(piece)) return std::nullopt;
        pieces.push_back(piece);
    }
    if (pieces.empty()) return std::nullopt;
    return pieces;
}

std::optional<std::string> readFile(const fs::path& path) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A query or form field; multipart forms (uploads) carry theirs as parts without a file name.
std::string param(const httplib::Request& req, const std::string& name) {
    if (req.has_param(name)) return req.get_param_value(name);
    if (req.is_multipart_form_data() && req.has_file(name)) {
        auto part = req.get_file_value(name);
        if (part.filename.empty()) return part.content;
    }
    return std::string();
}

// What the run published or changed: uploaded pictures, pieces and favourite articles, in memory
// only.
struct Published {
    std::mutex mutex;
    std::map<std::string, std::string> pictures;  // "<n>.jpg" → bytes
    nlohmann::json pieces = nlohmann::json::array();
    // The favourite articles' ids, latest first; read from the favourites list at first use.
    std::optional<std::vector<std::string>> favourites;
    std::map<std::string, nlohmann::json> articles;  // article records found so far, by id
    std::optional<std::string> skin;  // the theme_id last applied ("setmytheme")
    // Messages sent into each conversation, oldest first: "qa <qid>/<aid>" for a client's
    // consultation, "chat <ri_id>/<ria_id>" for a peer chat.
    std::map<std::string, nlohmann::json> messages;
    int64_t lastMessageDate = 0;
};

Published& published() {
    static Published store;
    return store;
}

// How the fixtures write the stand-in's own address.
constexpr std::string_view kFixtureAddress = "http://127.0.0.1:8765";

// The address the request reached the stand-in at, "http://host:port" without a slash: the
// request's Host when it is a plain host and port, else the listening address.
std::string ownAddress(const Options& options, int port, const httplib::Request& req) {
    std::string host = req.get_header_value("Host");
    const bool plain = !host.empty() && host.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                               "0123456789.-:[]") == std::string::npos;
    return "http://" + (plain ? host : options.host + ":" + std::to_string(port));
}

// `text` with every mention of the fixtures' address replaced by `address`.
std::string withAddress(std::string text, const std::string& address) {
    for (size_t at = text.find(kFixtureAddress); at != std::string::npos;
         at = text.find(kFixtureAddress, at + address.size()))
        text.replace(at, kFixtureAddress.size(), address);
    return text;
}

// The answers that depend on what was published; nullopt for every other route.
std::optional<std::string> answerPublished(const httplib::Request& req, const std::string& route,
                                           const std::string& address) {
    auto& store = published();
    std::lock_guard lock(store.mutex);
    if (route == "/ufiles") {
        nlohmann::json records = nlohmann::json::array();
        for (const auto& [name, file] : req.files) {
            if (name != "file[]") continue;
            const std::string id = std::to_string(store.pictures.size() + 1) + ".jpg";
            store.pictures[id] = file.content;
            records.push_back({{"url", address + "/uploads/" + id}});
        }
        return nlohmann::json{{"code", 0}, {"message", "上传成功"}, {"data", records}}.dump();
    }
    if (route == "/api/jokes/add") {
        auto field = [&](const std::string& key) {
            if (req.has_param(key)) return req.get_param_value(key);
            auto found = req.files.find(key);
            return found != req.files.end() ? found->second.content : std::string();
        };
        nlohmann::json piece = {{"jok_id", std::to_string(90000 + store.pieces.size())},
                                {"jok_content", field("jok_content")},
                                {"jok_pic", field("jok_pic")},
                                {"jok_liker", "0"},
                                {"aleradyLike", 0},
                                {"ue_name", "我"},
                                {"ue_avatar", ""}};
        store.pieces.insert(store.pieces.begin(), piece);
        return nlohmann::json{{"code", 0}, {"message", "发布成功"}, {"data", nlohmann::json::array()}}.dump();
    }
    return std::nullopt;
}

// An article's id as text ("" for anything but a number or a text).
std::string articleId(const nlohmann::json& record) {
    const auto id = record.is_object() ? record.value("a_id", nlohmann::json()) : nlohmann::json();
    if (id.is_number_integer()) return std::to_string(id.get<int64_t>());
    return id.is_string() ? id.get<std::string>() : std::string();
}

// The favourites as the favourites list names them, read once. The caller holds the store's lock.
std::vector<std::string>& favourites(const Options& options, Published& store) {
    if (store.favourites) return *store.favourites;
    store.favourites.emplace();
    const auto list = nlohmann::json::parse(readFile(options.fixtures / "stand-in" / "MyMrfavq" / "_.json").value_or(""),
                                            nullptr, false);
    if (list.is_object() && list.contains("data") && list["data"].is_array())
        for (const auto& record : list["data"]) {
            const std::string id = articleId(record);
            if (id.empty()) continue;
            store.favourites->push_back(id);
            store.articles.emplace(id, record);
        }
    return *store.favourites;
}

// The record of article `aid` in any answer of the fixtures (the reading lists, the searches…),
// else null. The caller holds the store's lock.
nlohmann::json articleRecord(const Options& options, Published& store, const std::string& aid) {
    if (auto known = store.articles.find(aid); known != store.articles.end()) return known->second;
    std::function<nlohmann::json(const nlohmann::json&)> find = [&](const nlohmann::json& value) -> nlohmann::json {
        if (value.is_object() && articleId(value) == aid && value.contains("a_title")) return value;
        if (value.is_object() || value.is_array())
            for (const auto& item : value) {
                auto found = find(item);
                if (!found.is_null()) return found;
            }
        return nullptr;
    };
    std::error_code error;
    for (fs::recursive_directory_iterator it(options.fixtures / "stand-in", error), end; !error && it != end;
         it.increment(error)) {
        if (it->path().extension() != ".json") continue;
        auto found = find(nlohmann::json::parse(readFile(it->path()).value_or(""), nullptr, false));
        if (found.is_null()) continue;
        store.articles.emplace(aid, found);
        return found;
    }
    return nullptr;
}

// "MrFavq" turns an article's favourite mark: the fixture's answer with "isCollected" "1" when the
// article is a favourite now, "0" when it no longer is. The favourites list's articles start as
// favourites; a new favourite heads the list.
std::string turnedFavourite(const Options& options, const std::string& fixture, const std::string& aid) {
    auto envelope = nlohmann::json::parse(fixture, nullptr, false);
    if (!envelope.is_object() || aid.empty()) return fixture;
    auto& store = published();
    std::lock_guard lock(store.mutex);
    auto& ids = favourites(options, store);
    auto found = std::find(ids.begin(), ids.end(), aid);
    const bool now = found == ids.end();
    if (now) ids.insert(ids.begin(), aid);
    else ids.erase(found);
    if (!envelope["data"].is_object()) envelope["data"] = nlohmann::json::object();
    envelope["data"]["isCollected"] = now ? "1" : "0";
    return envelope.dump();
}

// "MyMrfavq" lists the favourites as the run's turns left them: the fixture's answer with the
// favourite articles' records (one no fixture holds is left out, and logged).
std::string favouritesList(const Options& options, const std::string& fixture) {
    auto envelope = nlohmann::json::parse(fixture, nullptr, false);
    auto& store = published();
    std::lock_guard lock(store.mutex);
    if (!envelope.is_object() || !store.favourites) return fixture;
    nlohmann::json list = nlohmann::json::array();
    for (const auto& id : *store.favourites) {
        auto record = articleRecord(options, store, id);
        if (record.is_null()) std::cerr << "MyMrfavq: no fixture holds article " << id << ", left out" << std::endl;
        else list.push_back(record);
    }
    envelope["data"] = list;
    if (envelope.contains("count")) envelope["count"] = list.size();
    return envelope.dump();
}

// A skin list ("getthemelist", the store's or the agent's own) with the skin the run applied as
// the one in use ("isdefault" 1, every other 0); as the fixture has it until one is applied.
std::string withAppliedSkin(const std::string& fixture) {
    auto envelope = nlohmann::json::parse(fixture, nullptr, false);
    auto& store = published();
    std::lock_guard lock(store.mutex);
    if (!store.skin || !envelope.is_object() || !envelope["data"].is_array()) return fixture;
    for (auto& record : envelope["data"]) {
        if (!record.is_object()) continue;
        const auto id = record.value("theme_id", nlohmann::json());
        const std::string text = id.is_string() ? id.get<std::string>() : id.is_number_integer() ? id.dump() : "";
        record["isdefault"] = text == *store.skin ? 1 : 0;
    }
    return envelope.dump();
}

// The conversation a chat request names, "" when it names none.
std::string conversationOf(const httplib::Request& req, const std::string& route) {
    if (route == "/rest.php/rww/getqa" || route == "/rest.php/rqa/answer" || route == "/rest.php/rqa/addqa") {
        const std::string aid = param(req, "aid");  // a send to a first answer carries none
        return param(req, "qid").empty() ? "" : "qa " + param(req, "qid") + "/" + (aid.empty() ? "0" : aid);
    }
    if (req.path == "/getchat" || req.path == "/addchat")
        return param(req, "ri_id").empty() ? "" : "chat " + param(req, "ri_id") + "/" + param(req, "ria_id");
    return "";
}

// A sent message kept as the conversation's record: the sender as the login fixture names the
// user, stamped now (later than the run's last one), with the sender mark it came with.
void keepMessage(const Options& options, const httplib::Request& req, const std::string& conversation) {
    const auto login = nlohmann::json::parse(readFile(options.fixtures / "stand-in" / "login" / "_.json").value_or(""),
                                             nullptr, false);
    const auto user = login.is_object() && login["data"].is_object() ? login["data"] : nlohmann::json::object();
    const std::string markKey = conversation.starts_with("qa ") ? "qa" : "ra";
    const std::string mark = param(req, markKey);
    auto& store = published();
    std::lock_guard lock(store.mutex);
    store.lastMessageDate = std::max<int64_t>(store.lastMessageDate + 1, std::time(nullptr));
    nlohmann::json record = {{"u_id", param(req, "userid")},
                             {"u_nick", user.value("realname", std::string())},
                             {"ue_avatar", user.value("avatar", std::string())},
                             {"create_date", store.lastMessageDate},
                             {"content", param(req, "content")}};
    record[markKey] = !mark.empty() && mark.find_first_not_of("0123456789") == std::string::npos
                          ? nlohmann::json(std::stoll(mark)) : nlohmann::json(mark);
    auto& kept = store.messages[conversation];
    if (!kept.is_array()) kept = nlohmann::json::array();
    kept.push_back(record);
}

// A conversation's newest messages (its first page) end with those the run sent into it.
std::string withSentMessages(const httplib::Request& req, const std::string& fixture, const std::string& conversation) {
    const std::string page = conversation.starts_with("qa ") ? param(req, "offset") : param(req, "page");
    if (!page.empty() && page != "0" && !(page == "1" && conversation.starts_with("chat "))) return fixture;
    auto envelope = nlohmann::json::parse(fixture, nullptr, false);
    auto& store = published();
    std::lock_guard lock(store.mutex);
    auto kept = store.messages.find(conversation);
    if (kept == store.messages.end() || !envelope.is_object()) return fixture;
    if (!envelope["data"].is_array()) envelope["data"] = nlohmann::json::array();
    for (const auto& record : kept->second) envelope["data"].push_back(record);
    return envelope.dump();
}

void answer(const Options& options, int port, const httplib::Request& req, httplib::Response& res) {
    const std::string address = ownAddress(options, port, req);
    std::string route = req.path;
    std::string r = param(req, "r");
    if (!r.empty()) route += "/" + r;  // the legacy base carries its route in "r"
    std::string action = param(req, "action");

    std::string logLine = req.method + " " + req.path + (r.empty() ? "" : " r=" + r) +
                          (action.empty() ? "" : " action=" + action);
    auto pieces = splitRoute(route);
    std::optional<std::string> body;
    std::string used;
    if (pieces) {
        fs::path folder = options.fixtures / "stand-in";
        for (const auto& piece : *pieces) folder /= piece;
        // Some routes choose their answer by "from" rather than "action".
        for (const std::string& choice : {action, param(req, "from")}) {
            if (body || choice.empty() || !isSafePiece(choice)) continue;
            body = readFile(folder / (choice + ".json"));
            if (body) used = choice + ".json";
        }
        for (const auto& [name, value] : req.params) {
            if (body) break;
            if (name == "password" || name == "action" || !isSafePiece(name) || !isSafePiece(value)) continue;
            body = readFile(folder / (name + "-" + value + ".json"));
            if (body) used = name + "-" + value + ".json";
        }
        if (!body) {
            body = readFile(folder / "_.json");
            if (body) used = "_.json";
        }
    }
    if (body && req.path == "/MrFavq") body = turnedFavourite(options, *body, param(req, "aid"));
    if (body && req.path == "/MyMrfavq") body = favouritesList(options, *body);
    if (body && req.path == "/setmytheme" && !param(req, "theme_id").empty()) {
        auto& store = published();
        std::lock_guard lock(store.mutex);
        store.skin = param(req, "theme_id");
    }
    if (body && req.path == "/getthemelist") body = withAppliedSkin(*body);
    if (const std::string conversation = conversationOf(req, route); body && !conversation.empty()) {
        if (route == "/rest.php/rww/getqa" || req.path == "/getchat") body = withSentMessages(req, *body, conversation);
        else keepMessage(options, req, conversation);
    }
    if (auto live = answerPublished(req, req.path, address)) {
        res.set_content(*live, "application/json; charset=utf-8");
        std::cerr << logLine << " -> published" << std::endl;
        return;
    }
    // The own pieces start with those published in this run.
    if (body && req.path == "/api/jokes/person" && param(req, "type").empty() &&
        (param(req, "page").empty() || param(req, "page") == "1")) {
        auto envelope = nlohmann::json::parse(*body, nullptr, false);
        auto& store = published();
        std::lock_guard lock(store.mutex);
        if (envelope.is_object() && envelope["data"].is_array() && !store.pieces.empty()) {
            nlohmann::json list = store.pieces;
            for (const auto& piece : envelope["data"]) list.push_back(piece);
            envelope["data"] = list;
            body = envelope.dump();
        }
    }
    if (body) {
        res.set_content(withAddress(*body, address), "application/json; charset=utf-8");
        std::cerr << logLine << " -> " << used << std::endl;
        return;
    }
    // The reader's article addresses end in ".html"; the older micro-reading page's do not.
    if (pieces && pieces->size() > 1 && (*pieces)[0] == "weiyuedu_info" && !pieces->back().ends_with(".html")) {
        if (auto text = readFile(options.fixtures / "pages" / "weiyuedu_micro.html")) {
            res.set_content(withAddress(*text, address), "text/html; charset=utf-8");
            std::cerr << logLine << " -> pages/weiyuedu_micro.html" << std::endl;
            return;
        }
    }
    // Server pages the app opens ("user_service", "getMyProducts", "site/kvt77/", the articles
    // "weiyuedu_info/<id>/<user>…", …): the page of the whole route, else of its longest leading
    // part.
    for (size_t count = pieces ? pieces->size() : 0; count > 0; --count) {
        fs::path page = options.fixtures / "pages";
        std::string name;
        for (size_t i = 0; i < count; ++i) {
            page /= (*pieces)[i];
            name += (i ? "/" : "") + (*pieces)[i];
        }
        page += ".html";
        if (auto text = readFile(page)) {
            res.set_content(withAddress(*text, address), "text/html; charset=utf-8");
            std::cerr << logLine << " -> pages/" << name << ".html" << std::endl;
            return;
        }
    }
    // Pages the app opens with the user's id before ".html" ("product-3101_77.html", or
    // "product-3101_.html" signed out) are one page for everyone: "product-3101.html".
    if (pieces && pieces->size() > 1 && (*pieces)[0] == "pages") {
        const std::string& last = pieces->back();
        const size_t mark = last.rfind('_');
        if (mark != std::string::npos && mark > 0 && last.ends_with(".html") &&
            last.find_first_not_of("0123456789", mark + 1) == last.size() - 5) {
            fs::path page;
            for (size_t i = 0; i + 1 < pieces->size(); ++i) page /= (*pieces)[i];
            page /= last.substr(0, mark) + ".html";
            if (auto text = readFile(options.fixtures / page)) {
                res.set_content(withAddress(*text, address), "text/html; charset=utf-8");
                std::cerr << logLine << " -> " << page.generic_string() << std::endl;
                return;
            }
        }
    }
    std::string message = "stand-in has no answer for " + route + (action.empty() ? "" : " (action " + action + ")");
    nlohmann::json envelope = {{"code", 404}, {"message", message}, {"data", nullptr}};
    res.set_content(envelope.dump(), "application/json; charset=utf-8");
    std::cerr << logLine << " -> no fixture" << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
    auto parsed = parseArguments(argc, argv);
    if (!parsed) {
        usage();
        return 2;
    }
    Options options = *parsed;
    std::error_code error;
    if (!fs::is_directory(options.fixtures, error)) {
        std::cerr << "tallyo-stand-in: no fixtures folder at " << options.fixtures << "\n";
        return 2;
    }

    httplib::Server server;
    for (const char* mount : {"pages", "audio", "push"}) {
        fs::path dir = options.fixtures / mount;
        if (fs::is_directory(dir, error)) server.set_mount_point(std::string("/") + mount, dir.string());
    }
    server.set_file_extension_and_mimetype_mapping("m4a", "audio/mp4");
    server.set_file_extension_and_mimetype_mapping("mp3", "audio/mpeg");
    server.Get("/uploads/([0-9]+\\.jpg)", [](const httplib::Request& req, httplib::Response& res) {
        auto& store = published();
        std::lock_guard lock(store.mutex);
        auto found = store.pictures.find(req.matches[1]);
        if (found == store.pictures.end()) {
            res.status = 404;
            return;
        }
        res.set_content(found->second, "image/jpeg");
    });
    int port = options.port;  // the one listened on, once bound
    auto handler = [&options, &port](const httplib::Request& req, httplib::Response& res) {
        answer(options, port, req, res);
    };
    server.Get(".*", handler);
    server.Post(".*", handler);
    // Pages and push samples served as files name the stand-in too; pictures and audio are left
    // as they are.
    server.set_file_request_handler([&options, &port](const httplib::Request& req, httplib::Response& res) {
        const std::string type = res.get_header_value("Content-Type");
        if (type.starts_with("text/") || type.find("javascript") != std::string::npos ||
            type.find("json") != std::string::npos)
            res.body = withAddress(std::move(res.body), ownAddress(options, port, req));
    });

    // Without TCP_NODELAY a reused connection waits on delayed ACKs (~40 ms a request).
    server.set_tcp_nodelay(true);
    // The library's default also shares the port (SO_REUSEPORT), which would let a second server
    // on the same port take half the requests unnoticed.
    server.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    if (port == 0) {
        port = server.bind_to_any_port(options.host);
    } else if (!server.bind_to_port(options.host, port)) {
        port = -1;
    }
    if (port <= 0) {
        std::cerr << "tallyo-stand-in: cannot listen on " << options.host << ":" << options.port
                  << " (another program may be listening there)\n";
        return 1;
    }
    std::cout << "tallyo-stand-in listening on http://" << options.host << ":" << port << "/" << std::endl;
    return server.listen_after_bind() ? 0 : 1;
}

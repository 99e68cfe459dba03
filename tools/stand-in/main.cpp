// tallyo-stand-in: a stand-in for the app's REST server on loopback, for `./dev run`.
//
//   tallyo-stand-in [--port N] [--host 127.0.0.1] --fixtures DIR
//
// Answers come from DIR/stand-in/<route>/<action>.json, where <route> is the request path
// (the legacy "rest.php" path followed by its "r" route) and <action> the request's "action"
// field (else its "from" field, for routes that choose by it), or "_" when it has none or no file
// is there for it; a route without an answer is served from DIR/pages/<route>.html, or from the
// page of its longest leading part ("helper/levelinfo/step/3" from
// pages/helper/levelinfo/step.html, every article "weiyuedu_info/<id>/<user>…" from
// pages/weiyuedu_info.html). Pages are served from DIR/pages under /pages/, audio files
// from DIR/audio under /audio/. A route without a fixture gets a
// JSON envelope with code 404 that names it. Each request is logged as one line without its
// query or body, which may carry passwords. With --port 0 an ephemeral port is chosen; the
// first line on standard output names the address either way.
#include <httplib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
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

std::string param(const httplib::Request& req, const std::string& name) {
    return req.has_param(name) ? req.get_param_value(name) : std::string();
}

void answer(const Options& options, const httplib::Request& req, httplib::Response& res) {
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
        if (!body) {
            body = readFile(folder / "_.json");
            if (body) used = "_.json";
        }
    }
    if (body) {
        res.set_content(*body, "application/json; charset=utf-8");
        std::cerr << logLine << " -> " << used << std::endl;
        return;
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
            res.set_content(*text, "text/html; charset=utf-8");
            std::cerr << logLine << " -> pages/" << name << ".html" << std::endl;
            return;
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
    for (const char* mount : {"pages", "audio"}) {
        fs::path dir = options.fixtures / mount;
        if (fs::is_directory(dir, error)) server.set_mount_point(std::string("/") + mount, dir.string());
    }
    server.set_file_extension_and_mimetype_mapping("m4a", "audio/mp4");
    server.set_file_extension_and_mimetype_mapping("mp3", "audio/mpeg");
    auto handler = [&options](const httplib::Request& req, httplib::Response& res) { answer(options, req, res); };
    server.Get(".*", handler);
    server.Post(".*", handler);

    // Without TCP_NODELAY a reused connection waits on delayed ACKs (~40 ms a request).
    server.set_tcp_nodelay(true);
    int port = options.port;
    if (port == 0) {
        port = server.bind_to_any_port(options.host);
    } else if (!server.bind_to_port(options.host, port)) {
        port = -1;
    }
    if (port <= 0) {
        std::cerr << "tallyo-stand-in: cannot listen on " << options.host << ":" << options.port << "\n";
        return 1;
    }
    std::cout << "tallyo-stand-in listening on http://" << options.host << ":" << port << "/" << std::endl;
    return server.listen_after_bind() ? 0 : 1;
}

/*
 * Carries out HTTP calls from a table: each row of Endpoints.def becomes an entry in a constant
 * array and a method that hands that entry, the caller's parameters and the caller's two blocks to
 * one common sender. The sender turns the parameters into a request, and the reply into an Outcome
 * that goes to either the done or the fail block. Blocks of different signatures are wrapped into
 * one function type first, so the path between needs no knowledge of them. Pictures to upload are
 * read from the app's tmp folder; when one cannot be used, nothing is sent and the error takes the
 * same route back to the caller.
 */
#include "api/HTTPManager.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/ReplyMapping.h"
#include "platform/core/Dispatch.h"
#include "foundation/AppDelegateBase.h"
#include "foundation/GlobalModel.h"
#include "platform/core/AppHome.h"
#include "platform/core/Bundle.h"
#include "platform/core/Device.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/ValueReading.h"
#include "platform/net/HttpClient.h"
#include "platform/render/Image.h"

namespace fs = std::filesystem;
using namespace api;

namespace {

// The rows live as long as the program. The reply callbacks in send() rely on this, since they
// hold a reference to their row.
constexpr Endpoint kEndpoints[] = {
#define ENDPOINT(method, verb, base, path, reply, mods) \
    {#method, Verb::verb, Base::base, path, Reply::reply, (mods)},
#include "api/Endpoints.def"
#undef ENDPOINT
};

// Expanded from the same list as kEndpoints, in the same order, so index_x is the position of row
// x in that array. Both must keep including the same file.
enum Index : size_t {
#define ENDPOINT(method, verb, base, path, reply, mods) index_##method,
#include "api/Endpoints.def"
#undef ENDPOINT
};

// One message for every way a picture can fail: missing, outside tmp/, not decodable or not
// encodable.
constexpr const char* kUnreadablePicture = "无法读取要上传的图片";

// ---- Handing an outcome to the caller's typed blocks -------------------------------------------

// An outcome is delivered once: its data may be moved on to the caller.
using Deliver = std::function<void(Outcome&)>;

// Each overload picks the parts of an Outcome its block takes. An empty block becomes an empty
// Deliver, which send() tests before calling; wrapping it unchecked would give a callable that
// throws when run.
Deliver adapt(DoneBlock b) {
    if (!b) return nullptr;
    return [b = std::move(b)](const Outcome& o) { b(o.flag); };
}
Deliver adapt(MessageBlock b) {
    if (!b) return nullptr;
    return [b = std::move(b)](const Outcome& o) { b(o.flag, o.message); };
}
// The one overload that takes the Outcome as mutable: it moves `first` out, so the outcome must
// not be read for its data afterwards. This holds because a single block runs per outcome.
Deliver adapt(CompletionBlock b) {
    if (!b) return nullptr;
    return [b = std::move(b)](Outcome& o) { b(o.flag, o.message, std::move(o.first)); };
}
Deliver adapt(DataBlock b) {
    if (!b) return nullptr;
    return [b = std::move(b)](const Outcome& o) { b(o.flag, o.first); };
}
Deliver adapt(CountBlock b) {
    if (!b) return nullptr;
    return [b = std::move(b)](const Outcome& o) { b(o.flag, o.message, o.first, o.number); };
}
Deliver adapt(ListRecordBlock b) {
    if (!b) return nullptr;
    return [b = std::move(b)](const Outcome& o) { b(o.flag, o.message, o.first, o.second); };
}
Deliver adapt(StatusBlock b) {
    if (!b) return nullptr;
    return [b = std::move(b)](const Outcome& o) { b(o.flag, o.number, o.message, o.first); };
}
Deliver adapt(FailBlock b) {
    if (!b) return nullptr;
    return [b = std::move(b)](const Outcome& o) { b(Failure{o.flag, o.message, o.httpStatus, o.serverCode}); };
}
Deliver adapt(FlagBlock b) {
    if (!b) return nullptr;
    return [b = std::move(b)](const Outcome& o) { b(o.flag, o.truth); };
}
Deliver adapt(MessageNumberBlock b) {
    if (!b) return nullptr;
    return [b = std::move(b)](const Outcome& o) { b(o.flag, o.message, o.number); };
}

// ---- Forming the request -----------------------------------------------------------------------

// Form fields of a value, nested values in the bracket form servers read ("k[]", "k[sub]").
void appendFields(net::Fields& fields, const std::string& name, const Json& value) {
    // The name grows with each level: {"a": {"b": [1, 2]}} gives a[b][]=1 and a[b][]=2. An empty
    // object or array adds no field at all.
    if (value.is_object()) {
        for (const auto& [key, element] : value.items()) appendFields(fields, name + "[" + key + "]", element);
    } else if (value.is_array()) {
        for (const Json& element : value) appendFields(fields, name + "[]", element);
    } else {
        // A value that has no text form is still sent, as an empty field.
        fields.emplace_back(name, core::valueText(value).value_or(""));
    }
}

// The caller's dictionary as fields; `skip` names a key left out.
net::Fields fieldsOf(const Json& parameters, const char* skip = nullptr) {
    net::Fields fields;
    // Parameters that are not an object, null included, give no fields; this is not an error.
    if (!parameters.is_object()) return fields;
    for (const auto& [key, value] : parameters.items()) {
        // Compared with top-level keys only; the same key deeper down is still sent.
        if (skip && key == skip) continue;
        appendFields(fields, key, value);
    }
    return fields;
}

// A file that may be read, sent and deleted: a regular file inside tmp/ of the app home.
std::optional<fs::path> pathInTmp(const std::string& path) {
    if (path.empty()) return std::nullopt;
    std::error_code error;
    // Both paths are resolved through links and ".." before they are compared, so a link inside
    // tmp/ that points elsewhere is judged by its target.
    fs::path tmp = fs::weakly_canonical(core::AppHome::tmp(), error);
    if (error) return std::nullopt;
    fs::path resolved = fs::weakly_canonical(fs::path(path), error);
    if (error || !fs::is_regular_file(resolved, error)) return std::nullopt;
    // With tmp at /h/tmp, /h/tmp/a/b.png gives a/b.png and is accepted, while /h/x.png gives
    // ../x.png and is refused.
    fs::path relative = resolved.lexically_relative(tmp);
    if (relative.empty() || *relative.begin() == ".." || relative.is_absolute()) return std::nullopt;
    return resolved;
}

// A bare file name: no folder part, no "..".
bool isBareFileName(const std::string& name) {
    // A std::string can hold a NUL, but the system's file calls stop at it and would open a
    // shorter name than the one checked here.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::optional<net::FilePart> picturePart(const fs::path& path, const std::string& partName,
                                         const std::string& fileName, bool png) {
    // The file is decoded and encoded again, so the bytes sent are not those on disk, and a file
    // that is no readable picture ends here.
    render::ImagePtr image = render::Image::fromFile(path.string());
    if (!image) return std::nullopt;
    net::FilePart part;
    part.name = partName;
    part.filename = fileName;
    part.contentType = png ? "image/png" : "image/jpg";
    part.data = png ? image->encodePNG() : image->encodeJPEG(0.8);
    if (part.data.empty()) return std::nullopt;
    return part;
}

// When `error` is set the rest may be half filled and must not be used. `uploaded` is filled by
// the UploadMany case only.
struct Prepared {
    net::Request request;
    std::vector<fs::path> uploaded;  // deleted once an answer arrived
    std::optional<std::string> error;
};

Prepared prepare(const Endpoint& endpoint, const Json& parameters) {
    Prepared prepared;
    net::Request& request = prepared.request;
    request.url = HTTPManager::address(endpoint);
    switch (endpoint.verb) {
    case Verb::Get:
    case Verb::Post:
        request.method = endpoint.verb == Verb::Get ? net::Method::Get : net::Method::Post;
        request.fields = fieldsOf(parameters);
        request.headers.emplace_back("User-Agent", HTTPManager::requestUserAgent());
        break;
    case Verb::UploadOne: {
        // The picture was written to tmp/ under "imageName"; its local path stays on this device.
        request.method = net::Method::Multipart;
        request.fields = fieldsOf(parameters, "file");
        std::string name;
        if (parameters.is_object() && parameters.contains("imageName"))
            name = core::valueText(parameters["imageName"]).value_or("");
        std::optional<fs::path> path;
        if (isBareFileName(name)) path = pathInTmp((core::AppHome::tmp() / name).string());
        std::optional<net::FilePart> part;
        if (path) part = picturePart(*path, "file", name, true);
        // This kind of upload needs its picture: a missing name, a name with a folder part and an
        // unreadable file all end as the same error.
        if (!part) {
            prepared.error = kUnreadablePicture;
            break;
        }
        request.files.push_back(std::move(*part));
        break;
    }
    case Verb::UploadMany: {
        request.method = net::Method::Multipart;
        request.fields = fieldsOf(parameters, "file");
        const Json* files = nullptr;
        if (parameters.is_object() && parameters.contains("file") && parameters["file"].is_array())
            files = &parameters["file"];
        // Without a "file" array the request goes out with its fields alone, and so it does with
        // an empty array.
        if (!files) break;
        std::error_code error;
        fs::path tmp = fs::weakly_canonical(core::AppHome::tmp(), error);
        for (const Json& entry : *files) {
            std::optional<fs::path> path;
            if (entry.is_string()) path = pathInTmp(entry.get<std::string>());
            if (!path) {
                prepared.error = kUnreadablePicture;
                // Leaves the loop over the entries, not just this one: a single bad entry stops
                // the whole upload. Parts already gathered are dropped, and their files stay on
                // disk.
                break;
            }
            // Relative to tmp/, so a picture in a subfolder is sent with the folder in its name.
            // The resolved tmp is needed here because pathInTmp returns a resolved path.
            std::string fileName = path->lexically_relative(tmp).generic_string();
            // The type follows the piece after the first dot of the name: exactly "png" or not.
            size_t dot = fileName.find('.');
            std::string extension;
            // "shot.png" gives "png": no second dot is found, and substr cuts the oversized count
            // at the end. "a.b.png" gives "b", so that picture is sent as JPEG.
            if (dot != std::string::npos) extension = fileName.substr(dot + 1, fileName.find('.', dot + 1) - dot - 1);
            std::optional<net::FilePart> part = picturePart(*path, "file[]", fileName, extension == "png");
            if (!part) {
                prepared.error = kUnreadablePicture;
                break;
            }
            request.files.push_back(std::move(*part));
            prepared.uploaded.push_back(*path);
        }
        break;
    }
    }
    return prepared;
}

// `endpoint` is captured by reference and used when the reply comes, so it has to be a row of
// kEndpoints, not a temporary.
Request send(const Endpoint& endpoint, const Json& parameters, Deliver done, Deliver fail) {
    Prepared prepared = prepare(endpoint, parameters);
    auto finish = [done, fail](Outcome& outcome) {
        // `done` decides which block runs; `flag` is only passed on to it. If the chosen block is
        // empty the outcome is dropped, and the other block is not tried.
        const Deliver& block = outcome.done ? done : fail;
        if (block) block(outcome);
    };
    if (prepared.error) {
        // Nothing was sent; the caller still hears back after this call returned.
        return Request(net::HttpClient::shared().deliverLocally(
            core::fail(*prepared.error), [&endpoint, finish](const core::Result<net::Response>& result) {
                Outcome outcome = responseOutcome(endpoint, result, false);
                finish(outcome);
            }));
    }
    // Read before the request is moved into the client below.
    bool upload = prepared.request.method == net::Method::Multipart;
    return Request(net::HttpClient::shared().send(
        std::move(prepared.request),
        [&endpoint, finish, upload, uploaded = std::move(prepared.uploaded)](const core::Result<net::Response>& result) {
            bool answered = false;
            Outcome outcome = responseOutcome(endpoint, result, upload, &answered);
            finish(outcome);
            // With no answer the pictures stay in tmp/, so the same parameters can be sent again.
            // The block has already run by now, so it still found the files in place.
            if (!answered) return;
            // Uploaded pictures go once any answer arrived, refusals included.
            for (const fs::path& path : uploaded) {
                // Takes the error instead of throwing inside the callback. A picture listed twice
                // is simply gone the second time.
                std::error_code ignored;
                fs::remove(path, ignored);
            }
        }));
}

}  // namespace

// ---- The endpoint methods ----------------------------------------------------------------------

#define ENDPOINT(method, verb, base, path, reply, mods)                                                  \
    api::Request HTTPManager::method(const Json& parameters, api::Blocks<reply, (mods)>::Done completionBlock, \
                                     api::Blocks<reply, (mods)>::Fail failBlock) {                        \
        return send(kEndpoints[index_##method], parameters, adapt(std::move(completionBlock)), adapt(std::move(failBlock))); \
    }
#include "api/Endpoints.def"
#undef ENDPOINT

// Stores the answer so that "data" is never null: {"data": {"a": null, "b": {"c": null}}} keeps
// "a" as "" and leaves the null in "b". An answer that is not an object is stored as {"data": {}}.
void HTTPManager::saveLoginResultDict(const Json& answer) {
    Json stored = answer.is_object() ? answer : Json::object();
    // Indexing adds a missing "data" as null, which the next line turns into an empty object. The
    // reference points into `stored`, so the changes below land in what is saved.
    Json& data = stored["data"];
    if (data.is_null()) data = Json::object();
    // Only the first level of a dictionary is cleaned; a payload of another kind is kept as it came.
    if (data.is_object())
        for (auto& [key, value] : data.items())
            if (value.is_null()) value = "";
    core::UserDefaults::standard().setObject("login_result_dict", stored);
}

std::string HTTPManager::requestUserAgent() {
    // The system version as a float with one decimal: "9.3.2" gives 9.3, "10" gives 10.0.
    float system = std::strtof(core::Device::systemVersion().c_str(), nullptr);
    char version[32];
    std::snprintf(version, sizeof version, "%.1f", static_cast<double>(system));
    // The device id is the current model's uuid, made afresh for every request.
    GlobalModelPtr model;
    // The delegate's model comes first; the shared instance serves when there is no delegate or it
    // holds no model yet.
    if (auto delegate = sharedAppDelegateBase()) model = delegate->globalModel;
    if (!model) model = GlobalModel::sharedInstance();
    return "helper/" + core::Bundle::shortVersion() + "/iPhone/" + version + "/" + GlobalModel::deviceString() + "/" +
           model->uuid() + "/channelIOS";
}

std::span<const Endpoint> HTTPManager::endpoints() { return kEndpoints; }

// Exact, case-sensitive search through the table; null for an unknown name. The pointer is to the
// table's own row and stays valid.
const Endpoint* HTTPManager::endpoint(const std::string& method) {
    for (const Endpoint& e : kEndpoints)
        if (method == e.name) return &e;
    return nullptr;
}

// Base and path are joined as they are, so the slash between them must come from one of the two.
// The base is read from the settings on each call.
std::string HTTPManager::address(const Endpoint& endpoint) {
    const char* key = endpoint.base == Base::Main ? "api.mainBase" : endpoint.base == Base::Legacy ? "api.legacyBase" : "api.payBase";
    return core::Settings::shared().string(key) + endpoint.path;
}

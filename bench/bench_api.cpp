// The request frame's cost over its floors: one endpoint call through HTTPManager against a raw
// libcurl transfer of the same request, and a 1,000-record list answer mapped onto a completion
// block against a bare JSON parse of the same text.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "api/ReplyMapping.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"

namespace {

// Builds the answer as JSON text: records numbered from 0 under "data", then an "x" filler under
// "padding" when the text is shorter than targetBytes. A target of 0 never pads, since no size is
// below it.
std::string envelope(size_t records, size_t targetBytes) {
    Json data = Json::array();
    for (size_t i = 0; i < records; ++i)
        data.push_back({{"id", i}, {"title", "方案 " + std::to_string(i)}, {"premium", "1234.50"}, {"status", 1}});
    Json answer = {{"code", 0}, {"message", "ok"}, {"data", data}};
    std::string text = answer.dump();
    if (text.size() < targetBytes) {
        answer["padding"] = std::string(targetBytes - text.size() - 14, 'x');
        text = answer.dump();
    }
    return text;
}

// A loopback server answering every POST with the same 2 KB envelope.
struct Server {
    // The handler reads body through this, so the object must stay where it was built; body is
    // filled before the constructor runs, so it is ready before any request.
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::string body = envelope(8, 2048);
    Server() {
        server.Post(".*", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(body, "application/json");
        });
        server.set_tcp_nodelay(true);
        // The app's client keeps its connection; the library's default would close it every
        // five requests and time reconnections instead of requests.
        server.set_keep_alive_max_count(1000000);
        // Binding comes before the thread starts, so port is known to base() at once. Listening
        // blocks, hence its own thread, and the wait below keeps callers from posting before the
        // server runs.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::yield();
    }
    ~Server() {
        // Stopping makes the listening call return, so the join can end; destroying a thread still
        // joinable would terminate the program.
        server.stop();
        thread.join();
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }
};

Server& server() {
    static Server instance;
    return instance;
}

const Json& parameters() {
    static const Json value = {{"userid", "10086"}, {"password", "secret"}, {"app_version", "6.0"},
                               {"device_type", "1"}, {"deviceid", "ABC"}, {"page", 1}};
    return value;
}

// The run's app home, removed when the program ends.
struct Home {
    std::filesystem::path path = std::filesystem::temp_directory_path() / ("tallyo-bench-" + std::to_string(getpid()));
    // The error code overload keeps a failed removal from throwing out of the destructor, which
    // would end the program.
    ~Home() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

void prepareHome() {
    static bool done = false;
    if (done) return;
    // Constructed before the first server() call below, so at exit the server is stopped first and
    // the folder removed after it.
    static const Home home;
    std::filesystem::create_directories(home.path);
    setenv("TALLYO_HOME", home.path.c_str(), 1);
    core::Settings::shared().set("api.mainBase", server().base());
    done = true;
}

void BM_EndpointCallThroughHTTPManager(benchmark::State& state) {
    prepareHome();
    for (auto _ : state) {
        // Set by either block. The first sets it only for array data, as envelope() sends;
        // anything else would leave the loop waiting until its limit.
        bool finished = false;
        (void)HTTPManager::my_plans(
            parameters(), [&](bool, const api::Message&, const Json& data) { finished = data.is_array(); },
            [&](bool, const api::Message&) { finished = true; });
        core::RunLoop::main().runUntil([&] { return finished; }, 10);
    }
}
// Wall time is used because the round trip includes waiting on the server's thread, which this
// thread's CPU time would leave out.
BENCHMARK(BM_EndpointCallThroughHTTPManager)->UseRealTime();

// The layer between the other two: the client without HTTPManager. It posts one field rather than
// six, and any result, failure included, ends the wait.
void BM_NetClientPost(benchmark::State& state) {
    prepareHome();
    std::string url = server().base() + "my_plans?";
    for (auto _ : state) {
        bool finished = false;
        net::HttpClient::shared().post(url, {{"userid", "10086"}}, [&](const core::Result<net::Response>&) { finished = true; });
        core::RunLoop::main().runUntil([&] { return finished; }, 10);
    }
}
BENCHMARK(BM_NetClientPost)->UseRealTime();

// libcurl takes any count other than the bytes it offered as a write error and aborts the
// transfer, so all of them are reported as consumed.
size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

void BM_RawCurlTransfer(benchmark::State& state) {
    prepareHome();
    std::string url = server().base() + "my_plans?";
    // The same six fields as parameters(), already encoded. libcurl keeps only a pointer to this
    // text, so it must outlive each transfer.
    std::string form = "app_version=6.0&device_type=1&deviceid=ABC&page=1&password=secret&userid=10086";
    for (auto _ : state) {
        // A fresh handle per round has no earlier connection to reuse, so each transfer also pays
        // for connecting.
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, form.c_str());
        curl_easy_setopt(curl, CURLOPT_USERAGENT, "helper/6.0/iPhone/9.3/iPhone 6s/ABC/channelIOS");
        curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");  // as the app's client asks
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
        curl_easy_perform(curl);
        curl_easy_cleanup(curl);
    }
}
BENCHMARK(BM_RawCurlTransfer)->UseRealTime();

const std::string& listAnswer() {
    static const std::string text = envelope(1000, 0);
    return text;
}

// No network here: the response is built once before the loop, so a round times only the mapping
// of its text and the call of the block.
void BM_ListAnswerToCompletionBlock(benchmark::State& state) {
    const api::Endpoint& endpoint = *HTTPManager::endpoint("my_plans");
    net::Response response;
    response.status = 200;
    response.contentType = "application/json; charset=utf-8";
    response.body = listAnswer();
    const core::Result<net::Response> result(response);
    size_t records = 0;
    api::CompletionBlock block = [&](bool, const api::Message&, const Json& data) { records += data.size(); };
    for (auto _ : state) {
        api::Outcome outcome = api::responseOutcome(endpoint, result, false);
        block(outcome.flag, outcome.message, outcome.first);
    }
    // Using the sum after the loop keeps the block's counting from being optimized away.
    benchmark::DoNotOptimize(records);
}
BENCHMARK(BM_ListAnswerToCompletionBlock);

void BM_BareJsonParse(benchmark::State& state) {
    for (auto _ : state) {
        // Freeing the parsed tree at the end of each round is timed along with the parse.
        Json parsed = Json::parse(listAnswer());
        benchmark::DoNotOptimize(parsed);
    }
}
BENCHMARK(BM_BareJsonParse);

}  // namespace

// A filter may pick any one benchmark, which is why those needing the server each call
// prepareHome() themselves.
BENCHMARK_MAIN();

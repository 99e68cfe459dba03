// The HTTP client against its floor: one form POST with a 2 KB JSON answer on loopback,
// through net::HttpClient (worker thread, result back on the main run loop) and through a raw
// libcurl easy transfer made afresh for each request. The ratio is printed after the run.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <malloc.h>

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "RatioReporter.h"
#include "platform/core/RunLoop.h"
#include "platform/net/HttpClient.h"
#include "support/LoopbackServer.h"

namespace {

tallyo::test::LoopbackServer& server() {
    static auto* instance = [] {
        // The server gzips each answer (both clients accept it) and its compressor takes and
        // frees some 270 KB per answer on the server's thread. By default the allocator hands
        // that back to the system at once, and taking pages back from a running process flushes
        // them from every CPU it runs on: on a busy machine 0.3 to 3.5 ms a request, on
        // whichever side of the ratio the server's threads happen to do it, for a whole run.
        // Freed memory stays with the process here, so the figure compares the two clients.
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
        auto* s = new tallyo::test::LoopbackServer();
        nlohmann::json records = nlohmann::json::array();
        while (records.dump().size() < 2000) {
            records.push_back({{"id", records.size()}, {"title", "计划书标题"}, {"time", "1765526400"}});
        }
        s->on("/my_plans", tallyo::test::Reply::envelope(0, "", records));
        return s;
    }();
    return *instance;
}

const net::Fields kForm = {{"userid", "1001"}, {"password", "123456"}, {"appversion", "6.0.0"}, {"page", "1"}};

size_t collect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

void BM_RawCurlEasyPost(benchmark::State& state) {
    std::string url = server().url("my_plans?");
    std::string body = net::encodeFields(kForm);
    for (auto _ : state) {
        std::string answer;
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");  // as the client asks
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &collect);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &answer);
        if (curl_easy_perform(easy) != CURLE_OK) state.SkipWithError("raw transfer failed");
        curl_easy_cleanup(easy);
        benchmark::DoNotOptimize(answer);
    }
}

void BM_HttpClientPost(benchmark::State& state) {
    std::string url = server().url("my_plans?");
    for (auto _ : state) {
        std::optional<core::Result<net::Response>> result;
        net::HttpClient::shared().post(url, kForm, [&](const core::Result<net::Response>& r) { result = r; });
        core::RunLoop::main().runUntil([&] { return result.has_value(); }, 10);
        if (!result || !result->ok()) state.SkipWithError("client transfer failed");
        benchmark::DoNotOptimize(result);
    }
}

BENCHMARK(BM_RawCurlEasyPost)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HttpClientPost)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // The loopback server's threads allocate and free a gzip state for every answer. With
    // glibc's starting thresholds each free trims the thread's heap (madvise), a TLB shootdown
    // on every core the process runs on, costing milliseconds a request on a virtual machine,
    // until glibc raises the thresholds on its own, which it does only after freeing a mapped
    // block: one benchmark or the other, or a whole run, paid for the server. Fixed thresholds
    // measure both transfers against the same server.
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    core::RunLoop::main();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double floor = reporter.times["BM_RawCurlEasyPost"];
    double client = reporter.times["BM_HttpClientPost"];
    if (floor > 0 && client > 0) std::printf("HttpClient form POST / raw libcurl easy POST: %.2f\n", client / floor);
    benchmark::Shutdown();
    return 0;
}

// Cold start of the app showing its home screen, against the same program's blank start
// (`tallyo --screenshot blank`: process start, fonts, one frame with a line of text). A logged-in
// user in a prepared app home, the home's answers from a loopback server. Two moments of the
// home: its first content (`--screenshot home-first`: cached lists, or the first answers) and
// settled (`--screenshot home`: every load answered, its pictures in, every fade ended). Each
// for a first start after login (list and picture caches emptied before every run) and a later
// start (the caches an earlier run filled). The ratios (times, and the resident memory of the
// settled home against the blank frame's) are printed after the run with the machine's load
// average, which they depend on.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>

#include "RatioReporter.h"
#include "foundation/GlobalModel.h"
#include "platform/core/AppHome.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Application.h"
#include "shell/AppDelegate.h"
#include "support/LoopbackServer.h"
#include "support/TestHome.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using tallyo::test::LoopbackServer;
using tallyo::test::Reply;

constexpr const char* kFixtureHost = "http://127.0.0.1:8765/";

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Answers as the stand-in does, from fixtures/stand-in and fixtures/pages, with the fixtures'
// addresses pointed at this server.
LoopbackServer& server() {
    static auto* instance = [] {
        auto* s = new LoopbackServer();
        const fs::path fixtures = tallyo::test::fixturePath("");
        const std::string base = s->baseUrl();
        s->otherwise([fixtures, base](const tallyo::test::ReceivedRequest& request) {
            std::string route = request.path;
            while (route.find("//") != std::string::npos) route = replaceAll(route, "//", "/");
            if (!route.empty() && route[0] == '/') route.erase(0, 1);
            if (route.rfind("pages/", 0) == 0 || route.rfind("audio/", 0) == 0) {
                const fs::path file = fixtures / route;
                if (route.find("..") != std::string::npos || !fs::exists(file)) return Reply::withStatus(404);
                const auto ext = file.extension().string();
                const char* type = ext == ".jpg" ? "image/jpeg" : ext == ".png" ? "image/png"
                                 : ext == ".svg" ? "image/svg+xml" : ext == ".wav" ? "audio/x-wav" : "text/html";
                return Reply::text(readFile(file), type);
            }
            fs::path file = fixtures / "stand-in" / route / (request.param("action").value_or("_") + ".json");
            if (!fs::exists(file)) file = fixtures / "stand-in" / route / "_.json";
            if (route.find("..") != std::string::npos || !fs::exists(file))
                return Reply::envelope(404, "no answer for " + route, nullptr);
            return Reply::text(replaceAll(readFile(file), kFixtureHost, base), "application/json");
        });
        return s;
    }();
    return *instance;
}

fs::path programDir() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// An app home with the fixture user logged in and the server bases on the loopback server.
fs::path preparedHome() {
    static const fs::path home = [] {
        const fs::path dir = tallyo::test::freshHome();
        std::ofstream(dir / "settings.json") << nlohmann::json{{"api.mainBase", server().baseUrl()},
                                                               {"api.legacyBase", server().url("rest.php?r=")},
                                                               {"api.payBase", server().url("zhifu")},
                                                               {"audio.sink", "fakesink"}}
                                                    .dump();
        core::AppHome::reset();
        core::UserDefaults::resetStandard();
        auto delegate = std::make_shared<AppDelegate>();
        ui::Application::shared().setDelegate(delegate);
        ui::Application::shared().launch(nlohmann::json::object());
        const auto login = nlohmann::json::parse(readFile(tallyo::test::fixturePath("stand-in/login/_.json")));
        GlobalModel::parseGlobalModelWithLoginDictionary(login["data"]);
        // Past the first-launch guide of this build.
        core::UserDefaults::standard().setBool(AppDelegate::guideFlagKey(), true);
        core::UserDefaults::standard().synchronize();
        return dir;
    }();
    return home;
}

// The largest resident memory of each benchmark's runs, in MB.
std::map<std::string, double>& residentMB() {
    static std::map<std::string, double> peaks;
    return peaks;
}

// Runs the app once; the loopback server answers from this process's run loop meanwhile. A first
// start empties the list and picture caches first. `peakMB` receives the run's resident memory
// at its largest.
bool runApp(const std::string& screen, bool firstStart = true, double* peakMB = nullptr) {
    const fs::path home = preparedHome();
    std::error_code ignored;
    if (firstStart) fs::remove_all(home / "Library" / "Caches", ignored);
    // No launch advertisement: the pictures an earlier run kept are removed.
    for (const auto& entry : fs::directory_iterator(home / "tmp", ignored))
        if (entry.path().extension() == ".jpg") fs::remove(entry.path(), ignored);
    const std::string program = (programDir() / "tallyo").string();
    const std::string out = (home / ("shot-" + screen + (firstStart ? "-first-start" : "-later-start") + ".png")).string();
    std::string homeVar = "TALLYO_HOME=" + home.string();
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("TALLYO_HOME=", 0) != 0) env.emplace_back(*e);
    env.push_back(homeVar);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string a0 = program, a1 = "--screenshot", a2 = screen, a3 = out;
    char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return false;
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, WNOHANG, &usage) == 0) core::RunLoop::main().runOnce(0.002);
    if (peakMB) *peakMB = usage.ru_maxrss / 1024.0;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs `screen` once per iteration, keeping the largest resident memory under `name`.
void measureStart(benchmark::State& state, const char* name, const std::string& screen, bool firstStart) {
    double largest = 0;
    for (auto _ : state) {
        double peak = 0;
        if (!runApp(screen, firstStart, &peak)) state.SkipWithError(("tallyo --screenshot " + screen + " failed").c_str());
        largest = std::max(largest, peak);
    }
    residentMB()[name] = largest;
    state.counters["MB"] = largest;
}

void BM_StartBlank(benchmark::State& state) { measureStart(state, "BM_StartBlank", "blank", true); }

void BM_FirstStartFirstContent(benchmark::State& state) {
    measureStart(state, "BM_FirstStartFirstContent", "home-first", true);
}

void BM_FirstStartSettled(benchmark::State& state) { measureStart(state, "BM_FirstStartSettled", "home", true); }

void BM_LaterStartFirstContent(benchmark::State& state) {
    runApp("home", true);  // fills the caches
    measureStart(state, "BM_LaterStartFirstContent", "home-first", false);
}

void BM_LaterStartSettled(benchmark::State& state) {
    runApp("home", true);
    measureStart(state, "BM_LaterStartSettled", "home", false);
}

BENCHMARK(BM_StartBlank)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_FirstStartFirstContent)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_FirstStartSettled)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_LaterStartFirstContent)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_LaterStartSettled)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    core::RunLoop::main();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // One unmeasured run of each first, so that neither pays for the system's cold file caches.
    runApp("blank");
    runApp("home");
    double before[3] = {};
    getloadavg(before, 3);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double after[3] = {};
    getloadavg(after, 3);
    std::printf("load average (1, 5, 15 min): %.2f %.2f %.2f before the run, %.2f %.2f %.2f after; %u cores\n",
                before[0], before[1], before[2], after[0], after[1], after[2], std::thread::hardware_concurrency());
    double floor = 0;
    for (const auto& [name, time] : reporter.times)
        if (name.rfind("BM_StartBlank", 0) == 0) floor = time;
    for (const char* which : {"BM_FirstStartFirstContent", "BM_FirstStartSettled", "BM_LaterStartFirstContent",
                              "BM_LaterStartSettled"}) {
        for (const auto& [name, time] : reporter.times)
            if (floor > 0 && name.rfind(which, 0) == 0) std::printf("%s / blank: %.2f\n", which + 3, time / floor);
    }
    auto& memory = residentMB();
    if (memory["BM_StartBlank"] > 0)
        std::printf("resident memory, settled home / blank: %.2f (%.0f MB against %.0f MB; first content %.0f MB)\n",
                    memory["BM_FirstStartSettled"] / memory["BM_StartBlank"], memory["BM_FirstStartSettled"],
                    memory["BM_StartBlank"], memory["BM_FirstStartFirstContent"]);
    std::printf("pictures of the last runs: %s/shot-*.png\n", preparedHome().c_str());
    benchmark::Shutdown();
    return 0;
}

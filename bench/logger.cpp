// The log writer under load: what one Log call costs the caller's thread, and at which rates the
// worker keeps up so that every line reaches the file.
//
//   bench_logger                     Google Benchmark cases, then the paced rate runs
//   bench_logger --no_rates          only the Google Benchmark cases
//   bench_logger --rates_only        only the paced rate runs
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "log/CLoggerEntity.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The kind of line a connection window logs for one received frame.
constexpr const char* kFrameLine = "0x00000123 数据帧 标准帧 01 02 03 04 05 06 07 08";

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "brelvo-bench-logger-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~TempFolder()
    {
        std::error_code ec;
        if (!m_path.empty())
            fs::remove_all(m_path, ec);
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// Waits until the worker has created its first file, so the timing starts with a running worker.
bool WaitForFirstFile(const std::string& folder)
{
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < deadline) {
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(folder, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_regular_file())
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

struct LineCount {
    std::size_t lines = 0;
    std::size_t outOfSequence = 0; // a number that is not the one after the previous line's
    std::size_t files = 0;
};

// Reads every log file under `folder` in day and file-number order and checks that the numbers
// the producer put at the start of each message follow each other without a gap.
LineCount CountLines(const std::string& folder)
{
    std::vector<std::pair<std::pair<std::string, int>, std::string>> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file())
            continue;
        const std::string stem = it->path().stem().string();
        const int number = std::atoi(stem.c_str() + stem.rfind('_') + 1);
        files.push_back({ { it->path().parent_path().string(), number }, it->path().string() });
    }
    std::sort(files.begin(), files.end());

    LineCount count;
    count.files = files.size();
    long long expected = 0;
    const std::string header = "0000-00-00 00:00:00 详细 业务 ";
    for (const auto& file : files) {
        std::ifstream in(file.second, std::ios::binary);
        std::string line;
        while (std::getline(in, line)) {
            ++count.lines;
            const long long number = std::atoll(line.c_str() + header.size());
            if (number != expected || line.empty() || line.back() != '\r')
                ++count.outOfSequence;
            expected = number + 1;
        }
    }
    return count;
}

// Cost of one accepted Log call while the worker runs. Every 1024 calls the clock stops until the
// worker has taken the queue, so the calls measured are never the cheaper dropped ones.
void BM_LogCall(benchmark::State& state)
{
    TempFolder folder;
    const std::string text(static_cast<std::size_t>(state.range(0)), 'x');
    CLoggerEntity logger;
    logger.Start(nullptr, 0, "Bench", folder.Path().c_str());
    if (!WaitForFirstFile(folder.Path())) {
        state.SkipWithError("log folder not created");
        return;
    }
    std::size_t inBatch = 0;
    std::size_t calls = 0;
    for (auto _ : state) {
        logger.Log(2, 4, "%s", text.c_str());
        ++calls;
        if (++inBatch == CLoggerEntity::kWakeItems) {
            state.PauseTiming();
            const auto deadline = Clock::now() + std::chrono::seconds(30);
            while (logger.QueuedCount() != 0 && Clock::now() < deadline)
                std::this_thread::yield();
            inBatch = 0;
            state.ResumeTiming();
        }
    }
    logger.Stop();
    const LineCount written = CountLines(folder.Path());
    state.counters["lost"] = static_cast<double>(calls - std::min(calls, written.lines));
    state.SetItemsProcessed(static_cast<int64_t>(calls));
}
BENCHMARK(BM_LogCall)->Arg(48)->Arg(1000);

// The connection window's own call: "%s" with a frame line.
void BM_LogFrameLine(benchmark::State& state)
{
    TempFolder folder;
    CLoggerEntity logger;
    logger.Start(nullptr, 0, "Bench", folder.Path().c_str());
    if (!WaitForFirstFile(folder.Path())) {
        state.SkipWithError("log folder not created");
        return;
    }
    std::size_t inBatch = 0;
    for (auto _ : state) {
        logger.Log(2, 4, "%s", kFrameLine);
        if (++inBatch == CLoggerEntity::kWakeItems) {
            state.PauseTiming();
            const auto deadline = Clock::now() + std::chrono::seconds(30);
            while (logger.QueuedCount() != 0 && Clock::now() < deadline)
                std::this_thread::yield();
            inBatch = 0;
            state.ResumeTiming();
        }
    }
    logger.Stop();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogFrameLine);

// A message the masks discard: what a stopped or filtered logger costs per call.
void BM_LogFiltered(benchmark::State& state)
{
    TempFolder folder;
    CLoggerEntity logger;
    logger.SetFilter(1, 7);
    logger.Start(nullptr, 0, "Bench", folder.Path().c_str());
    for (auto _ : state)
        logger.Log(2, 4, "%s", kFrameLine);
    logger.Stop();
}
BENCHMARK(BM_LogFiltered);

// How fast the worker drains: the producer logs flat out but holds back while 4096 lines are
// queued, so nothing is dropped and the rate measured is the worker's (format, write, open and
// close per pass).
void BM_WorkerDrain(benchmark::State& state)
{
    TempFolder folder;
    CLoggerEntity logger;
    logger.Start(nullptr, 0, "Bench", folder.Path().c_str());
    if (!WaitForFirstFile(folder.Path())) {
        state.SkipWithError("log folder not created");
        return;
    }
    constexpr std::size_t kLines = 1000000;
    std::size_t logged = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < kLines; ++i) {
            while (logger.QueuedCount() >= 4096)
                std::this_thread::yield();
            logger.Log(2, 4, "%010zu %s", logged++, kFrameLine);
        }
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (logger.QueuedCount() != 0 && Clock::now() < deadline)
            std::this_thread::yield();
    }
    logger.Stop();
    const LineCount written = CountLines(folder.Path());
    state.counters["lost"] = static_cast<double>(logged - std::min(logged, written.lines));
    state.SetItemsProcessed(static_cast<int64_t>(logged));
}
BENCHMARK(BM_WorkerDrain)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

struct RateResult {
    double rate;
    double seconds;
    std::size_t logged;
    LineCount written;
};

// Logs at `rate` lines per second for `seconds`, spread evenly (a line is due every 1/rate s;
// the producer sleeps 100 us whenever it is ahead), then stops the logger and counts the lines.
RateResult RunPaced(double rate, double seconds)
{
    TempFolder folder;
    CLoggerEntity logger;
    logger.Start(nullptr, 0, "Bench", folder.Path().c_str());
    WaitForFirstFile(folder.Path());

    std::size_t logged = 0;
    const auto start = Clock::now();
    const auto end
        = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    for (auto now = start; now < end; now = Clock::now()) {
        const auto due = static_cast<std::size_t>(std::chrono::duration<double>(now - start).count() * rate);
        if (logged >= due) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            continue;
        }
        while (logged < due)
            logger.Log(2, 4, "%010zu %s", logged++, kFrameLine);
    }
    logger.Stop();
    return { rate, seconds, logged, CountLines(folder.Path()) };
}

void PrintRate(const RateResult& r)
{
    const std::size_t lost = r.logged - std::min(r.logged, r.written.lines);
    std::printf("%10.0f lines/s for %4.1f s: logged %9zu  written %9zu  lost %8zu  "
                "out of sequence %zu  files %zu\n",
        r.rate, r.seconds, r.logged, r.written.lines, lost, r.written.outOfSequence, r.written.files);
    std::fflush(stdout);
}

// Returns false when the 20,000 lines/s check loses a line.
bool RunRates()
{
    std::printf("\nPaced runs (every logged line must reach the files):\n");
    const RateResult check = RunPaced(20000, 10);
    PrintRate(check);
    const bool checkPassed = check.written.lines == check.logged && check.written.outOfSequence == 0;
    std::printf("20,000 lines/s for 10 s: %s\n\n", checkPassed ? "every line written" : "LINES LOST");

    // The highest rate of the series below which no run lost a line.
    double highestLossless = 0;
    double previousRate = 0;
    for (const double rate : { 100000.0, 250000.0, 500000.0, 750000.0, 1000000.0, 2000000.0 }) {
        const RateResult r = RunPaced(rate, 2);
        PrintRate(r);
        if (r.written.lines == r.logged && r.written.outOfSequence == 0 && highestLossless == previousRate)
            highestLossless = rate;
        previousRate = rate;
    }
    std::printf("highest paced rate without loss: %.0f lines/s\n", highestLossless);
    return checkPassed;
}

} // namespace

int main(int argc, char** argv)
{
    bool runBenchmarks = true;
    bool runRates = true;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no_rates") == 0)
            runRates = false;
        else if (std::strcmp(argv[i], "--rates_only") == 0)
            runBenchmarks = false;
        else
            args.push_back(argv[i]);
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (runBenchmarks)
        benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return (!runRates || RunRates()) ? 0 : 1;
}

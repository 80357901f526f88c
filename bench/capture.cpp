// Capture throughput: what one frame costs each format's writer, how many frames a second a capture
// session streams to a file, and windows capturing at a steady rate (32 × 20,000 frames/s) with every
// frame checked in the files afterwards.
//
//   bench_capture                     Google Benchmark cases, then the paced run (32 × 20,000/s, 10 s)
//   bench_capture --no_scale          only the Google Benchmark cases
//   bench_capture --scale_only --windows 32 --rate 20000 --seconds 60 --format candump
//   taskset -c 0 bench_capture --no_scale     everything on one core (caller and worker share it)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

#include "capture/CaptureReader.h"
#include "capture/CaptureSession.h"
#include "capture/CaptureWriter.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// A folder under the system's temporary path that lives as long as the object and is removed with
// everything in it. An empty path means it could not be created, and then nothing is removed.
class TempFolder {
public:
    TempFolder()
    {
        // mkdtemp overwrites the six X's in place, so it needs a writable string, which afterwards
        // holds the real folder name.
        std::string pattern = (fs::temp_directory_path() / "brelvo-bench-capture-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~TempFolder()
    {
        // The error_code overload reports a failed removal instead of throwing, which in a
        // destructor would end the program.
        std::error_code ec;
        if (!m_path.empty())
            fs::remove_all(m_path, ec);
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// Microseconds since the epoch from the system clock, for the frames' time stamps. Elapsed times
// are measured with the steady Clock instead, which clock adjustments do not move.
int64_t WallNowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Frame `sequence` of a stream: extended, eight bytes, the sequence number in the first four.
CapturedFrame NumberedFrame(uint32_t sequence, int64_t timeUs)
{
    // Sequence 0x00012345 gives the data bytes 00 01 23 45 49 4A 4B 4C: the number with its
    // highest byte first, then its lowest byte plus 4, 5, 6 and 7. SequenceOf relies on this byte
    // order, so change both together.
    CapturedFrame c;
    c.timeUs = timeUs;
    c.frame.bExtended = 1;
    SetIdentifier(c.frame, 0x18FF0102);
    c.frame.nLen = 8;
    for (int i = 0; i < 4; ++i)
        c.frame.byData[i] = uint8_t(sequence >> (24 - 8 * i));
    for (int i = 4; i < 8; ++i)
        c.frame.byData[i] = uint8_t(sequence + uint32_t(i));
    // Alternates the flag, so that both of its values go through the writers.
    c.frame.bSend = sequence % 2;
    return c;
}

// The inverse of NumberedFrame for the first four bytes; the other four are not looked at. The
// bytes are widened to unsigned before the shift, because a plain byte would become a signed int.
uint32_t SequenceOf(const CapturedFrame& c)
{
    return uint32_t(c.frame.byData[0]) << 24 | uint32_t(c.frame.byData[1]) << 16
        | uint32_t(c.frame.byData[2]) << 8 | c.frame.byData[3];
}

// The benchmark argument is an index into kAllCaptureFormats, as registered by NameFormats.
CaptureFormat FormatArg(const benchmark::State& state)
{
    return kAllCaptureFormats[size_t(state.range(0))];
}

// Registers one case per entry of kAllCaptureFormats, so a format added there is measured without
// a change here.
void NameFormats(benchmark::internal::Benchmark* b)
{
    b->ArgName("format");
    for (size_t i = 0; i < kAllCaptureFormats.size(); ++i)
        b->Arg(int64_t(i));
}

// The writer alone: one frame into text (or pcap bytes) on the caller's thread.
void BM_WriterAppend(benchmark::State& state)
{
    const auto writer = MakeCaptureWriter(FormatArg(state), "brelvo0");
    std::string out;
    out.reserve(1 << 20);
    const int64_t base = WallNowUs();
    uint32_t sequence = 0;
    for (auto _ : state) {
        // Building the frame is inside the timed loop and so part of the figure. Stamps 50 us
        // apart correspond to 20,000 frames/s.
        benchmark::DoNotOptimize(writer->Append(NumberedFrame(sequence, base + sequence * 50), out));
        // clear() keeps the capacity, so the buffer is reused rather than growing with the
        // iterations. The reserved 1 MiB holds 8192 frames of up to 128 bytes on average without
        // reallocating.
        if (++sequence % 8192 == 0)
            out.clear();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(FormatInfo(FormatArg(state)).key);
}
BENCHMARK(BM_WriterAppend)->Apply(NameFormats);

// A whole session: a million frames handed in in batches of 256, then Stop, which returns when
// every frame is in the file. Frames per second of wall time, caller and worker together.
void BM_SessionStream(benchmark::State& state)
{
    constexpr uint32_t kFramesPerRun = 1000000;
    const CaptureFormat format = FormatArg(state);
    TempFolder folder;
    std::vector<CapturedFrame> frames;
    const int64_t base = WallNowUs();
    // Made before the timed loop, so that only the session's work is measured.
    for (uint32_t i = 0; i < kFramesPerRun; ++i)
        frames.push_back(NumberedFrame(i, base + i * 50));
    uint64_t bytes = 0;
    for (auto _ : state) {
        CaptureSession session;
        if (!session.Start({ folder.Path() + "/s" + FormatInfo(format).extension, format, "brelvo0", 0 })) {
            state.SkipWithError(session.LastError().c_str());
            return;
        }
        // A million is 3906 batches of 256 and a last one of 64, which the min keeps inside the
        // vector.
        for (size_t at = 0; at < frames.size(); at += 256)
            session.Append(frames.data() + at, std::min<size_t>(256, frames.size() - at));
        // Must come before the count is checked: until Stop returns, frames may still be on their
        // way to the file.
        session.Stop();
        if (session.Stats().framesWritten != kFramesPerRun) {
            state.SkipWithError("frames lost");
            return;
        }
        bytes += session.Stats().bytesWritten;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFramesPerRun);
    state.SetBytesProcessed(int64_t(bytes));
    state.SetLabel(FormatInfo(format).key);
}
// Rates are taken from real time because part of the work runs on the session's worker, which the
// calling thread's CPU time would leave out.
BENCHMARK(BM_SessionStream)->Apply(NameFormats)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Settings of the paced run. The rate is per window, so the defaults hand in 32 x 20,000 x 10 =
// 6.4 million frames.
struct ScaleOptions {
    int windows = 32;
    double rate = 20000;
    double seconds = 10;
    CaptureFormat format = CaptureFormat::CandumpLog;
};

// `windows` sessions fed from one thread, as a GUI thread feeds them: every millisecond each
// window hands in the frames that became due. Afterwards every file is read back and its
// sequence numbers checked. True when nothing was lost.
bool RunScale(const ScaleOptions& o)
{
    // Declared before the sessions so that it is destroyed after them, when no session uses its
    // files any more.
    TempFolder folder;
    std::vector<std::unique_ptr<CaptureSession>> sessions;
    for (int w = 0; w < o.windows; ++w) {
        sessions.push_back(std::make_unique<CaptureSession>());
        const std::string path = folder.Path() + "/w" + std::to_string(w) + FormatInfo(o.format).extension;
        if (!sessions.back()->Start(
                { path, o.format, "brelvo" + std::to_string(w), kDefaultRollOverBytes })) {
            std::printf("cannot start: %s\n", sessions.back()->LastError().c_str());
            return false;
        }
    }
    // Per window, the next sequence number to hand in, which is also the count handed in so far.
    std::vector<uint32_t> handed(size_t(o.windows), 0);
    std::vector<CapturedFrame> batch;
    double worstAppendUs = 0;
    double appendUsTotal = 0;
    uint64_t appendCalls = 0, over1ms = 0, over10ms = 0, slowWaited = 0, slowPreempted = 0;
    const auto start = Clock::now();
    const auto end
        = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.seconds));
    for (auto now = start; now < end; now = Clock::now()) {
        // Computed from the time since the start, not added up per pass, so a late pass catches up
        // and rounding does not accumulate: at 20,000/s a pass after 1 ms brings 20 frames, one
        // after 5 ms brings 100.
        const auto due = uint32_t(std::chrono::duration<double>(now - start).count() * o.rate);
        const int64_t wall = WallNowUs();
        for (int w = 0; w < o.windows; ++w) {
            batch.clear();
            for (uint32_t s = handed[size_t(w)]; s < due; ++s)
                batch.push_back(NumberedFrame(s, wall));
            handed[size_t(w)] = due;
            // A slow hand-over either waited (a voluntary switch: the lock) or was preempted (an
            // involuntary one: the machine is busy).
            rusage usageBefore {}, usageAfter {};
            // Read outside the two clock readings, so the system call's own time is not charged to
            // Append.
            getrusage(RUSAGE_THREAD, &usageBefore);
            const auto before = Clock::now();
            sessions[size_t(w)]->Append(batch.data(), batch.size());
            const double us = std::chrono::duration<double, std::micro>(Clock::now() - before).count();
            getrusage(RUSAGE_THREAD, &usageAfter);
            worstAppendUs = std::max(worstAppendUs, us);
            appendUsTotal += us;
            ++appendCalls;
            // A call over 10 ms is counted in both figures.
            over1ms += us > 1000;
            over10ms += us > 10000;
            // One call can have both kinds of switch, or neither, so the two counts need not add
            // up to over1ms.
            if (us > 1000) {
                slowWaited += usageAfter.ru_nvcsw != usageBefore.ru_nvcsw;
                slowPreempted += usageAfter.ru_nivcsw != usageBefore.ru_nivcsw;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const auto stopStart = Clock::now();
    for (auto& s : sessions)
        s->Stop();
    const double stopMs = std::chrono::duration<double, std::milli>(Clock::now() - stopStart).count();

    uint64_t sent = 0, written = 0, dropped = 0, readBack = 0, outOfOrder = 0, bytes = 0, files = 0;
    for (int w = 0; w < o.windows; ++w) {
        const CaptureStats stats = sessions[size_t(w)]->Stats();
        // What was really handed in, not rate times seconds: the last pass usually starts a little
        // before the end, so the nominal count may not be reached.
        sent += handed[size_t(w)];
        written += stats.framesWritten;
        dropped += stats.framesDropped;
        bytes += stats.bytesWritten;
        // Runs on across all files of a window, since a roll-over continues the same sequence;
        // this needs Files() in the order they were written.
        uint32_t expected = 0;
        for (const std::string& file : sessions[size_t(w)]->Files()) {
            ++files;
            const CaptureReadResult read = ReadCaptureFile(file, o.format);
            readBack += read.frames.size();
            // The expected number advances by one per frame and is not set again after a gap, so
            // one missing frame counts all later ones too: 0, 1, 3, 4 gives two out of order.
            for (const CapturedFrame& c : read.frames)
                outOfOrder += SequenceOf(c) != expected++;
        }
        if (!sessions[size_t(w)]->LastError().empty())
            std::printf("window %d: %s\n", w, sessions[size_t(w)]->LastError().c_str());
    }
    // Checks the session's own counts as well as the files' contents, so a wrong count cannot hide
    // a missing frame.
    const bool ok = written == sent && readBack == sent && dropped == 0 && outOfOrder == 0;
    std::printf("%s: %d windows x %.0f frames/s x %.0f s: handed in %llu, written %llu, dropped %llu,\n"
                "  read back %llu, out of order %llu, %llu files, %.1f MB\n",
        FormatInfo(o.format).key, o.windows, o.rate, o.seconds, (unsigned long long)sent,
        (unsigned long long)written, (unsigned long long)dropped, (unsigned long long)readBack,
        (unsigned long long)outOfOrder, (unsigned long long)files, double(bytes) / 1e6);
    std::printf("  Append: %llu calls, mean %.1f us, %llu over 1 ms (%llu waited, %llu preempted),\n"
                "  %llu over 10 ms, worst %.0f us; Stop %.0f ms: %s\n",
        (unsigned long long)appendCalls, appendUsTotal / double(std::max<uint64_t>(appendCalls, 1)),
        (unsigned long long)over1ms, (unsigned long long)slowWaited, (unsigned long long)slowPreempted,
        (unsigned long long)over10ms, worstAppendUs, stopMs, ok ? "nothing lost" : "FRAMES LOST");
    std::fflush(stdout);
    return ok;
}

} // namespace

// Takes out the options of the paced run and leaves the rest to Google Benchmark. Returns 0 on
// success, 1 when the paced run fails and 2 for an unknown format.
int main(int argc, char** argv)
{
    bool scale = true, benchmarks = true;
    ScaleOptions o;
    std::vector<char*> args { argv[0] };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Consumes the following argument, or gives an empty string at the end of the line; a
        // trailing --windows thus reads as 0 and is raised to 1.
        auto next = [&] { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
        if (a == "--no_scale")
            scale = false;
        else if (a == "--scale_only")
            benchmarks = false;
        else if (a == "--windows")
            o.windows = std::max(1, std::atoi(next().c_str()));
        else if (a == "--rate")
            o.rate = std::atof(next().c_str());
        else if (a == "--seconds")
            o.seconds = std::atof(next().c_str());
        else if (a == "--format") {
            const auto format = FormatFromKey(next());
            if (!format) {
                std::fprintf(
                    stderr, "bench_capture: --format takes candump, asc, pcap, csv or python-can-csv\n");
                return 2;
            }
            o.format = *format;
        } else
            args.push_back(argv[i]);
    }
    if (benchmarks) {
        int count = int(args.size());
        benchmark::Initialize(&count, args.data());
        benchmark::RunSpecifiedBenchmarks();
    }
    if (!scale)
        return 0;
    std::printf("\nPaced run (every frame handed in must be in the files, in order):\n");
    return RunScale(o) ? 0 : 1;
}

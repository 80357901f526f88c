/*
 * Merges the samples of several curves into one CSV text. For each curve, next holds the index of
 * its first unwritten sample; each pass writes a line for the earliest of those times and advances
 * the curves that have a value there. This needs every curve in time order. Without samples only
 * the heading line comes out.
 */
#include "signals/PlotCsv.h"

#include "capture/CaptureText.h"
#include "signals/SignalCsv.h"
#include "signals/SignalText.h"

std::string PlotCsv(std::span<const PlotCsvCurve> curves)
{
    std::string out = "time";
    for (const PlotCsvCurve& curve : curves) {
        out.push_back(',');
        AppendCsvField(out, curve.name);
    }
    out.push_back('\n');
    std::vector<size_t> next(curves.size(), 0);
    for (;;) {
        // The earliest value not yet written makes the next line.
        bool any = false;
        int64_t time = 0;
        for (size_t c = 0; c < curves.size(); ++c) {
            if (next[c] < curves[c].samples.size()) {
                const int64_t t = curves[c].samples[next[c]].timeUs;
                if (!any || t < time)
                    time = t;
                any = true;
            }
        }
        if (!any)
            break;
        capture_text::AppendTime(out, time);
        for (size_t c = 0; c < curves.size(); ++c) {
            out.push_back(',');
            const std::vector<PlotSample>& samples = curves[c].samples;
            if (next[c] < samples.size() && samples[next[c]].timeUs == time) {
                out.append(PhysicalValueText(*curves[c].signal, samples[next[c]].value));
                // Moves by one sample only: a curve with times 5, 5 fills two lines, and another
                // curve's single 5 goes on the first.
                ++next[c];
            }
        }
        out.push_back('\n');
    }
    return out;
}

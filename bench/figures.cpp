// The figures and the two CSV files they go to.
#include "figures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Turns samples into CSV rows. OpenFigures must succeed before the first Row, which writes to its
// file unchecked, while the samples file is optional. Row puts one summary line in the first file
// and the raw samples in the second, and flushes both, so that a run cut short keeps the rows it
// had finished.
const char* const notStarted = "the program did not show its window";
const char* const notFound = "the process was not found under /proc";

namespace {

FILE* csv = nullptr;
FILE* samplesCsv = nullptr;
std::string build;

std::string Quoted(const std::string& text)
{
    // Inner quotes are doubled, as CSV wants, so a comma or quote in a label or note stays within
    // its field.
    std::string quoted = "\"";
    for (char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// The samples in the order they were taken, so that a drift over the run shows too.
void WriteSamples(const char* section, const std::string& label, const char* unit, const std::vector<double>& samples)
{
    if (!samplesCsv)
        return;
    for (double sample : samples)
        std::fprintf(samplesCsv, "%s,%s,%s,%s,%.3f\n", section, Quoted(label).c_str(), build.c_str(), unit, sample);
    std::fflush(samplesCsv);
}

}  // namespace

double Percentile(std::vector<double> samples, double fraction)
{
    std::sort(samples.begin(), samples.end());
    // Nearest rank, counted from 1: at 0.95, 20 samples give rank 19, index 18, and 10 samples
    // give rank 10, the largest. There must be at least one sample.
    const size_t rank = static_cast<size_t>(std::ceil(fraction * static_cast<double>(samples.size())));
    return samples[rank == 0 ? 0 : rank - 1];
}

double Median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    const size_t n = samples.size();
    // An even count averages the middle two: 1, 2, 4 and 10 give 3. An empty list has no middle,
    // so MedianOr tests for it first.
    return n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
}

double MedianOr(const std::vector<double>& samples, double otherwise)
{
    return samples.empty() ? otherwise : Median(samples);
}

void Keep(std::vector<double>& samples, double value)
{
    if (value >= 0)
        samples.push_back(value);
}

bool OpenFigures(const std::wstring& csvPath, const std::wstring& samplesPath, const std::string& buildName)
{
    build = buildName;
    csv = _wfopen(csvPath.c_str(), L"w");
    if (!samplesPath.empty())
        samplesCsv = _wfopen(samplesPath.c_str(), L"w");
    if (!csv || (!samplesPath.empty() && !samplesCsv))
        return false;
    std::fprintf(csv, "section,row,build,unit,median,p95,samples,floor,floor_is,note\n");
    if (samplesCsv)
        std::fprintf(samplesCsv, "section,row,build,unit,sample\n");
    return true;
}

void CloseFigures()
{
    if (csv)
        std::fclose(csv);
    if (samplesCsv)
        std::fclose(samplesCsv);
    csv = samplesCsv = nullptr;
}

void Row(const char* section, const std::string& label, const char* unit, const std::vector<double>& samples,
         double floor, const std::string& floorIs, const std::string& note)
{
    // Without samples, the median and p95 stay empty and the count is 0, which keeps the columns
    // aligned.
    char figures[128] = ",,0";
    if (!samples.empty())
        std::snprintf(figures, sizeof figures, "%.3f,%.3f,%zu", Median(samples), Percentile(samples, 0.95),
                      samples.size());
    // The caller's note wins; the default explains only a negative floor beside real samples.
    const std::string why = note.empty() && floor < 0 && !samples.empty() ? "the floor gave no figure" : note;
    char floorText[32] = "";
    if (floor >= 0)
        std::snprintf(floorText, sizeof floorText, "%.3f", floor);
    std::fprintf(csv, "%s,%s,%s,%s,%s,%s,%s,%s\n", section, Quoted(label).c_str(), build.c_str(), unit, figures,
                 floorText, Quoted(floorIs).c_str(), Quoted(why).c_str());
    std::fflush(csv);
    WriteSamples(section, label, unit, samples);
}

// The figures: each one's median and 95th percentile beside its floor, one CSV row apiece, and
// every sample behind them in a second file, for the picture.
#pragma once

#include <string>
#include <vector>

double Median(std::vector<double> samples);
double Percentile(std::vector<double> samples, double fraction);
double MedianOr(const std::vector<double>& samples, double otherwise);
// Adds a sample unless it is negative: a time that was not seen.
void Keep(std::vector<double>& samples, double value);

// Opens the figures' CSV (and the samples' when samplesPath is not empty) for the rows of one
// build; false if a file cannot be written.
bool OpenFigures(const std::wstring& csvPath, const std::wstring& samplesPath, const std::string& build);
void CloseFigures();

// One figure beside the floor's value (negative when there is none). A figure without samples
// says why in its note.
void Row(const char* section, const std::string& label, const char* unit, const std::vector<double>& samples,
         double floor, const std::string& floorIs, const std::string& note = "");

// Why a row has no figures, for the measurements that share it.
extern const char* const notStarted;
extern const char* const notFound;

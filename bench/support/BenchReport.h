#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// What every benchmark prints: the project's figure beside the bare-Qt baseline measured
// in the same run, their ratio, and whether the ratio meets its target.
namespace BenchReport {

enum class Better
{
    Lower,  // times, bytes, processor use: the ratio must stay at or below the target
    Higher, // rates: the ratio must stay at or above the target
};

struct Figure
{
    QString name;        // "sync exchange: mean"
    QString unit;        // "us", "msg/s", "MB", "%"
    double project = 0;  // the project's figure
    double baseline = 0; // the bare-Qt figure; 0 when there is none
    Better better = Better::Lower;
    double targetRatio = 0; // 0: no ratio target
    double targetValue = 0; // 0: no absolute target (project figure against it)
    // What the project may take on top of targetRatio x baseline (a Lower figure only), in
    // the figure's unit: work the baseline cannot do, measured in the same run (the
    // service's password check of a login, for instance).
    double allowance = 0;
};

// project / baseline; 0 when the baseline is 0.
double ratio(const Figure& figure);

// True when every target the figure has is met (a figure without targets is met).
bool meetsTargets(const Figure& figure);

// One aligned line: name, project, baseline, ratio, target, verdict.
QString formatLine(const Figure& figure);

// The heading that goes above the lines.
QString header();

// Prints the line on standard output at once (scripts/bench reads it as it comes). When
// the environment variable KV_BENCH_RECORD names a file, the figure is also appended to it
// as one tab-separated record (see recordLine), from which scripts/bench takes the median
// of several runs.
void print(const Figure& figure);

// name, unit, project, baseline, "lower"|"higher", targetRatio, targetValue, allowance,
// separated by tabs.
QString recordLine(const Figure& figure);

struct Stats
{
    double mean = 0;
    double median = 0;
    double p99 = 0; // nearest-rank 99th percentile
    double min = 0;
    double max = 0;
};

// Statistics of the samples; all zero for none.
Stats statsOf(std::vector<double> samples);

// True when the arguments ask for the short smoke run ("--smoke").
bool smokeRequested(const QStringList& arguments);

// A folder for the benchmark's files: KV_BENCH_TMP when set, else a folder under the
// system's temporary location; created, and emptied first.
QString scratchDir(const QString& benchName);

} // namespace BenchReport

/*
 * Judges measured figures against their targets and writes them as aligned text and as
 * tab-separated records. A figure goes through print, which has formatLine lay out the values with
 * the verdict of meetsTargets, and then appends the line of recordLine if a record file is named.
 * A zero baseline or target means that there is none, and the printed table shows a dash for it.
 * The functions keep no state between calls, so figures may be printed in any order.
 */
#include "BenchReport.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace BenchReport {

namespace {

// Smaller values get more decimals, so that about three digits stay visible: 1234.6 prints as
// 1235, 12.34 as 12.3 and 0.1234 as 0.123. A measured zero prints as a dash too.
QString number(double value)
{
    if (value == 0)
        return QStringLiteral("-");
    const double magnitude = std::fabs(value);
    const int decimals = magnitude >= 1000 ? 0 : magnitude >= 10 ? 1 : magnitude >= 1 ? 2 : 3;
    return QString::number(value, 'f', decimals);
}

// A Lower figure in ms with ratio 1.2 and allowance 5 reads "<= 1.2 x bare + 5.00 ms". An absolute
// target follows after a comma.
QString targetText(const Figure& figure)
{
    QStringList parts;
    const QString sign = figure.better == Better::Lower ? QStringLiteral("<=") : QStringLiteral(">=");
    if (figure.targetRatio > 0 && figure.allowance > 0)
        parts << QStringLiteral("%1 %2 x bare + %3 %4")
                     .arg(sign, QString::number(figure.targetRatio), number(figure.allowance), figure.unit);
    else if (figure.targetRatio > 0)
        parts << QStringLiteral("ratio %1 %2").arg(sign, QString::number(figure.targetRatio));
    if (figure.targetValue > 0)
        parts << QStringLiteral("%1 %2 %3").arg(sign, QString::number(figure.targetValue), figure.unit);
    return parts.isEmpty() ? QStringLiteral("-") : parts.join(QStringLiteral(", "));
}

bool within(double value, double target, Better better)
{
    return better == Better::Lower ? value <= target : value >= target;
}

} // namespace

double ratio(const Figure& figure)
{
    return figure.baseline == 0 ? 0 : figure.project / figure.baseline;
}

bool meetsTargets(const Figure& figure)
{
    // A ratio target without a baseline cannot be judged, so it is not met.
    if (figure.targetRatio > 0 && figure.baseline == 0)
        return false;
    // With an allowance the limit is an amount, not a ratio: for a baseline of 20, ratio 1.2 and
    // allowance 5 it is 29, so 27 passes although its plain ratio of 1.35 would not. The absolute
    // target is checked here as well, because this branch returns.
    if (figure.targetRatio > 0 && figure.allowance > 0 && figure.better == Better::Lower)
        return figure.project <= figure.targetRatio * figure.baseline + figure.allowance &&
               (figure.targetValue <= 0 || figure.project <= figure.targetValue);
    if (figure.targetRatio > 0 && !within(ratio(figure), figure.targetRatio, figure.better))
        return false;
    if (figure.targetValue > 0 && !within(figure.project, figure.targetValue, figure.better))
        return false;
    return true;
}

QString header()
{
    // Negative widths align to the left, positive ones to the right. The widths must equal those
    // in formatLine or the headings drift off their columns; a longer text is not cut but pushes
    // the rest of its line along.
    return QStringLiteral("%1 %2 %3 %4 %5  %6  %7")
        .arg(QStringLiteral("figure"), -44)
        .arg(QStringLiteral("unit"), -6)
        .arg(QStringLiteral("project"), 11)
        .arg(QStringLiteral("bare Qt"), 11)
        .arg(QStringLiteral("ratio"), 6)
        .arg(QStringLiteral("target"), -26)
        .arg(QStringLiteral("verdict"));
}

QString formatLine(const Figure& figure)
{
    // meetsTargets is true for a figure without targets, so that case is sorted out first and
    // shows a dash instead of "met".
    const bool hasTarget = figure.targetRatio > 0 || figure.targetValue > 0;
    const QString verdict = !hasTarget             ? QStringLiteral("-")
                            : meetsTargets(figure) ? QStringLiteral("met")
                                                   : QStringLiteral("MISSED");
    const double r = ratio(figure);
    return QStringLiteral("%1 %2 %3 %4 %5  %6  %7")
        .arg(figure.name, -44)
        .arg(figure.unit, -6)
        .arg(number(figure.project), 11)
        .arg(number(figure.baseline), 11)
        .arg(r == 0 ? QStringLiteral("-") : QString::number(r, 'f', 2), 6)
        .arg(targetText(figure), -26)
        .arg(verdict);
}

QString recordLine(const Figure& figure)
{
    // Up to ten significant digits are kept and zero stays 0, unlike in the rounded table, so that
    // a reader can calculate with the values.
    const auto exact = [](double value) { return QString::number(value, 'g', 10); };
    QString name = figure.name;
    // A tab inside the name would shift every later field of the record by one.
    name.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return QStringList{name,
                       figure.unit,
                       exact(figure.project),
                       exact(figure.baseline),
                       figure.better == Better::Lower ? QStringLiteral("lower") : QStringLiteral("higher"),
                       exact(figure.targetRatio),
                       exact(figure.targetValue),
                       exact(figure.allowance)}
        .join(QLatin1Char('\t'));
}

void print(const Figure& figure)
{
    std::fputs(formatLine(figure).toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
    // Standard output is buffered in blocks when it goes to a pipe, so without the flush a reader
    // would get the lines late.
    std::fflush(stdout);
    const QString record = QProcessEnvironment::systemEnvironment().value(QStringLiteral("KV_BENCH_RECORD"));
    if (record.isEmpty())
        return;
    QFile file(record);
    // Appending lets the figures of several runs gather in one file. If it cannot be opened, the
    // record is dropped without a message; the printed line is already out.
    if (file.open(QIODevice::Append | QIODevice::Text)) {
        file.write(recordLine(figure).toUtf8());
        file.write("\n");
    }
}

Stats statsOf(std::vector<double> samples)
{
    Stats stats;
    if (samples.empty())
        return stats;
    std::sort(samples.begin(), samples.end());
    const std::size_t n = samples.size();
    stats.mean = std::accumulate(samples.begin(), samples.end(), 0.0) / double(n);
    stats.median = n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
    // For 100 samples the rank is 99, which is index 98 after sorting. With fewer than 100 samples
    // the rank equals their number, so p99 is then the maximum.
    const std::size_t rank = std::size_t(std::ceil(0.99 * double(n)));
    stats.p99 = samples[std::max<std::size_t>(rank, 1) - 1];
    stats.min = samples.front();
    stats.max = samples.back();
    return stats;
}

bool smokeRequested(const QStringList& arguments)
{
    return arguments.contains(QStringLiteral("--smoke"));
}

QString scratchDir(const QString& benchName)
{
    QString path = QProcessEnvironment::systemEnvironment().value(QStringLiteral("KV_BENCH_TMP"));
    // The benchmark's name goes only into the default path. With KV_BENCH_TMP set, all benchmarks
    // get that same folder, and everything in it is deleted at each call, so it must hold nothing
    // worth keeping.
    if (path.isEmpty())
        path = QDir::tempPath() + QStringLiteral("/kv-bench-") + benchName;
    QDir dir(path);
    dir.removeRecursively();
    dir.mkpath(QStringLiteral("."));
    return dir.absolutePath();
}

} // namespace BenchReport

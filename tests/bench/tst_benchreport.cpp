/*
 * Checks the numbers and the texts that BenchReport produces: statistics of samples, the verdict
 * on a figure's targets, the printed line and the tab-separated record. The statistics and verdict
 * tests are driven by tables: Qt Test calls the _data method first and then runs the test once for
 * each row, with QFETCH reading the columns by name. A new case there needs only a row with a
 * value for every column, in the order of the addColumn calls.
 */
#include "BenchReport.h"
#include "KvTestMain.h"

using BenchReport::Better;
using BenchReport::Figure;

// The class is declared in a .cpp file, so the moc output has to be included at the end of this
// file.
class TestBenchReport : public QObject
{
    Q_OBJECT

private slots:
    void statistics_data();
    void statistics();
    void verdict_data();
    void verdict();
    void lineShowsBothFiguresAndRatio();
    void recordKeepsEveryField();
};

void TestBenchReport::statistics_data()
{
    QTest::addColumn<QList<double>>("samples");
    QTest::addColumn<double>("mean");
    QTest::addColumn<double>("median");
    QTest::addColumn<double>("p99");

    // No samples must give zeros, not a division by zero.
    QTest::newRow("none") << QList<double>{} << 0.0 << 0.0 << 0.0;
    QTest::newRow("one") << QList<double>{7} << 7.0 << 7.0 << 7.0;
    // Sorted, the samples are 1, 2, 3, 4: the median is (2 + 3) / 2, and the 99th percentile has
    // rank 3.96, rounded up to the 4th value.
    QTest::newRow("even count, unsorted") << QList<double>{4, 1, 3, 2} << 2.5 << 2.5 << 4.0;
    QList<double> hundred;
    for (int i = 100; i >= 1; --i)
        hundred << i;
    // Filled from 100 down, so this also needs sorting. The sum 5050 gives the mean 50.5, and rank
    // 99 gives 99, not the maximum.
    QTest::newRow("1..100") << hundred << 50.5 << 50.5 << 99.0;
    // The mean is pulled up to 1199 / 200 = 5.995, while the median stays 1.
    QList<double> outlier(199, 1.0);
    outlier << 1000;
    // Nearest rank of 200 samples is the 198th: one outlier does not make the 99th percentile.
    QTest::newRow("one outlier in 200") << outlier << (199.0 + 1000.0) / 200 << 1.0 << 1.0;
}

void TestBenchReport::statistics()
{
    QFETCH(QList<double>, samples);
    const BenchReport::Stats stats =
        BenchReport::statsOf(std::vector<double>(samples.begin(), samples.end()));
    QFETCH(double, mean);
    QFETCH(double, median);
    QFETCH(double, p99);
    // QCOMPARE allows doubles a tiny relative difference, so rounding in the last digits does not
    // fail a row.
    QCOMPARE(stats.mean, mean);
    QCOMPARE(stats.median, median);
    QCOMPARE(stats.p99, p99);
}

void TestBenchReport::verdict_data()
{
    QTest::addColumn<double>("project");
    QTest::addColumn<double>("baseline");
    // The enum travels through the table as an int; verdict casts it back.
    QTest::addColumn<int>("better");
    QTest::addColumn<double>("targetRatio");
    QTest::addColumn<double>("targetValue");
    QTest::addColumn<double>("allowance");
    QTest::addColumn<bool>("met");

    const int lower = int(Better::Lower);
    const int higher = int(Better::Higher);
    // For a time the limit is an upper one, 100 x 1.1 = 110, and reaching it still counts as met.
    QTest::newRow("time at the ratio") << 110.0 << 100.0 << lower << 1.1 << 0.0 << 0.0 << true;
    QTest::newRow("time over the ratio") << 112.0 << 100.0 << lower << 1.1 << 0.0 << 0.0 << false;
    // For a rate the limit is a lower one: 100 x 0.9 = 90 passes and 89 fails.
    QTest::newRow("rate at the ratio") << 90.0 << 100.0 << higher << 0.9 << 0.0 << 0.0 << true;
    QTest::newRow("rate under the ratio") << 89.0 << 100.0 << higher << 0.9 << 0.0 << 0.0 << false;
    // A ratio target of 0 means there is none, so the zero baseline does no harm here and only 0.3
    // <= 0.5 counts.
    QTest::newRow("absolute met") << 0.3 << 0.0 << lower << 0.0 << 0.5 << 0.0 << true;
    // The value itself is compared, not its distance from the baseline: 0.7 - 0.2 would fit into
    // 0.5.
    QTest::newRow("absolute missed") << 0.7 << 0.2 << lower << 0.0 << 0.5 << 0.0 << false;
    // With a ratio target but nothing to compare against, the verdict must be a miss, not a pass.
    QTest::newRow("no baseline fails a ratio") << 1.0 << 0.0 << lower << 1.1 << 0.0 << 0.0 << false;
    QTest::newRow("no target") << 5.0 << 1.0 << lower << 0.0 << 0.0 << 0.0 << true;
    // Start-up: 1.3 x bare plus the service's password check measured in the same run.
    QTest::newRow("within ratio plus allowance") << 215.0 << 100.0 << lower << 1.3 << 0.0 << 85.0 << true;
    // The limit is 100 x 1.3 + 85 = 215, so 216 is just over it.
    QTest::newRow("over ratio plus allowance") << 216.0 << 100.0 << lower << 1.3 << 0.0 << 85.0 << false;
}

void TestBenchReport::verdict()
{
    QFETCH(double, project);
    QFETCH(double, baseline);
    QFETCH(int, better);
    QFETCH(double, targetRatio);
    QFETCH(double, targetValue);
    QFETCH(double, allowance);
    QFETCH(bool, met);
    Figure figure;
    figure.project = project;
    figure.baseline = baseline;
    figure.better = Better(better);
    figure.targetRatio = targetRatio;
    figure.targetValue = targetValue;
    figure.allowance = allowance;
    QCOMPARE(BenchReport::meetsTargets(figure), met);
    // The printed line must end in MISSED exactly when the verdict fails, so the two cannot drift
    // apart.
    QCOMPARE(BenchReport::formatLine(figure).endsWith(QLatin1String("MISSED")), !met);
}

void TestBenchReport::lineShowsBothFiguresAndRatio()
{
    Figure figure{
        QStringLiteral("sync exchange: mean"), QStringLiteral("us"), 120, 100, Better::Lower, 1.1, 0};
    const QString line = BenchReport::formatLine(figure);
    QVERIFY2(line.startsWith(QLatin1String("sync exchange: mean")), qPrintable(line));
    QVERIFY2(line.contains(QLatin1String(" 120.0 ")) && line.contains(QLatin1String(" 100.0 ")),
             qPrintable(line));
    // 120 / 100 is shown with two decimals, the figures above with one. The blanks in the patterns
    // make sure that a whole number is matched, not part of a longer one.
    QVERIFY2(line.contains(QLatin1String(" 1.20 ")) && line.contains(QLatin1String("ratio <= 1.1")),
             qPrintable(line));
}

void TestBenchReport::recordKeepsEveryField()
{
    Figure figure{QStringLiteral("start-up: to main window shown (median)"),
                  QStringLiteral("ms"),
                  412.5,
                  250,
                  Better::Lower,
                  1.3,
                  0,
                  80.4};
    const QStringList fields = BenchReport::recordLine(figure).split(QLatin1Char('\t'));
    // Order matters, since the record has no field names. Numbers are written without trailing
    // zeros (250, not 250.0) and the direction as a word.
    QCOMPARE(fields,
             (QStringList{QStringLiteral("start-up: to main window shown (median)"), QStringLiteral("ms"),
                          QStringLiteral("412.5"), QStringLiteral("250"), QStringLiteral("lower"),
                          QStringLiteral("1.3"), QStringLiteral("0"), QStringLiteral("80.4")}));
    // An allowance changes how the target is worded: the limit is spelled out with its unit
    // instead of the plain "ratio <=" form.
    QVERIFY2(BenchReport::formatLine(figure).contains(QLatin1String("<= 1.3 x bare + 80.4 ms")),
             qPrintable(BenchReport::formatLine(figure)));
}

KV_TEST_MAIN(TestBenchReport)
#include "tst_benchreport.moc"

/*
 * Checks the percentages that LoadingMgr reports as start-up stages are set. The tests feed stage
 * numbers through report() and look at the emitted values; LoadingMgr is one shared instance, so
 * its progress carries over from one test to the next.
 */
#include "KvTestMain.h"
#include "LoadingMgr.h"

#include <QSignalSpy>

class TestLoading : public QObject
{
    Q_OBJECT

private:
    // The spy is attached before the first stage is set and lives for this call only, so the
    // result holds just the percentages emitted for these stages, in order.
    static QList<int> report(const QList<int>& stages)
    {
        QSignalSpy spy(LoadingMgr::instance(), &LoadingMgr::progressChanged);
        for (int stage : stages)
            LoadingMgr::instance()->setLoadingProgress(static_cast<Module_Type>(stage));
        QList<int> percents;
        for (const QList<QVariant>& args : spy)
            percents << args.at(0).toInt();
        return percents;
    }

private slots:
    void everyStageRisesAndTheLastIsComplete()
    {
        const QList<int> percents = report({0, 1, 2, 3, 4, 5, 6, 7});
        QCOMPARE(percents.size(), 8);
        for (int i = 1; i < percents.size(); ++i)
            QVERIFY2(percents.at(i) > percents.at(i - 1), qPrintable(QString::number(i)));
        QVERIFY(percents.first() > 0);
        QCOMPARE(percents.last(), 100);
    }

    void theMainWindowsStagesRiseTo100()
    {
        const QList<int> percents = report({MODULE_TITLE_BAR, MODULE_HOME_PAGE, MODULE_WEB_VIEW,
                                            MODULE_BOTTOM_BAR, MODULE_PARAMS, MODULE_FINISHED});
        QCOMPARE(percents.size(), 6);
        for (int i = 1; i < percents.size(); ++i)
            QVERIFY(percents.at(i) > percents.at(i - 1));
        QVERIFY(percents.at(4) < 100);
        QCOMPARE(percents.last(), 100);
        QCOMPARE(LoadingMgr::instance()->progress(), 100);
    }

    void aNewStartUpBeginsAgain()
    {
        // Brings the shared instance to its last stage first, so that stage 0 has to lower the
        // progress.
        report({7});
        const QList<int> percents = report({0});
        QCOMPARE(percents.size(), 1);
        QVERIFY(percents.first() < 100);
    }

    void unknownStagesAreIgnored()
    {
        report({3});
        const int before = LoadingMgr::instance()->progress();
        // -1 and 8 lie just outside the valid stages 0 to 7.
        QVERIFY(report({-1, 8, 1000}).isEmpty());
        QCOMPARE(LoadingMgr::instance()->progress(), before);
    }
};

KV_TEST_MAIN(TestLoading)
#include "tst_loading.moc"

#pragma once

#include "KvLogicGlobal.h"
#include "KvTypes.h"

#include <QObject>

// Turns the start-up stages reported while the main window is built into a percentage
// for the loading window. GUI thread only.
//
//   stage                     percent
//   0 MODULE_TITLE_BAR           10
//   1 MODULE_CLIENT_DATA         20
//   2 MODULE_MODELS              30
//   3 MODULE_HOME_PAGE           50
//   4 MODULE_WEB_VIEW            65
//   5 MODULE_BOTTOM_BAR          80
//   6 MODULE_PARAMS              90
//   7 MODULE_FINISHED           100
//
// Every reported stage emits its percentage, also when it is lower than the last one
// (a new start-up after a user switch begins again at stage 0). Unknown stages are ignored.
class KVLOGIC_EXPORT LoadingMgr : public QObject
{
    Q_OBJECT
public:
    static LoadingMgr* instance();

    // Percentage of a stage, -1 for an unknown one.
    static int percentForStage(int stage);

    void setLoadingProgress(Module_Type stage);
    // The last percentage emitted, 0 before any.
    int progress() const { return m_progress; }

signals:
    void progressChanged(int percent);

private:
    explicit LoadingMgr(QObject* parent = nullptr);
    int m_progress = 0;
};

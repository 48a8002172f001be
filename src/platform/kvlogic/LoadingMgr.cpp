/*
 * Turns loading stages into a percentage, stores it and announces it to listeners.
 */
#include "LoadingMgr.h"

#include <array>

namespace {

// Index = stage; see the table in the header.
constexpr std::array<int, 8> kStagePercent = {10, 20, 30, 50, 65, 80, 90, 100};

} // namespace

LoadingMgr::LoadingMgr(QObject* parent) : QObject(parent) {}

LoadingMgr* LoadingMgr::instance()
{
    static LoadingMgr mgr;
    return &mgr;
}

int LoadingMgr::percentForStage(int stage)
{
    // Guards the table access: stage 3 gives 50, stage 8 gives -1, and setLoadingProgress() then
    // leaves the progress unchanged and emits nothing.
    if (stage < 0 || stage >= static_cast<int>(kStagePercent.size()))
        return -1;
    return kStagePercent[static_cast<size_t>(stage)];
}

void LoadingMgr::setLoadingProgress(Module_Type stage)
{
    const int percent = percentForStage(stage);
    if (percent < 0)
        return;
    m_progress = percent;
    emit progressChanged(percent);
}

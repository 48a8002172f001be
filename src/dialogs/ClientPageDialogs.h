#pragma once

#include "webbridge/PageDialogs.h"

// The client's windows for the bridge's page requests: ImageDialog, PlayVideoDialog and
// the alarm prompt of CMessageBox. Every window that hosts service pages installs it
// when it is built (install() is cheap and idempotent). GUI thread only.
class ClientPageDialogs : public PageDialogs
{
public:
    void showPicture(const QString& filePath) override;
    void playVideoFile(const QString& file) override;
    QFuture<bool> promptAlarm(const QString& message, const void* caller) override;

    // Makes the client's windows the bridge's table, once for the process.
    static void install();
};

#pragma once

#include <QFuture>
#include <QString>

// The windows the bridge opens for a page: the picture viewer, the video player and the
// client's one alarm prompt. They live in the dialogs folder, above the bridge (the
// dialogs embed the bridge's web views), so the bridge reaches them through this table,
// which the dialogs fill in (ClientPageDialogs::install) before any page can ask.
// GUI thread only.
class PageDialogs
{
public:
    virtual ~PageDialogs() = default;

    // A modal viewer of the picture file.
    virtual void showPicture(const QString& filePath) = 0;
    // A player window of its own that plays the video file and deletes itself when closed.
    virtual void playVideoFile(const QString& file) = 0;
    // The alarm prompt; the future holds true for "Prompt later". caller names the page
    // that asks: a newer alarm of the same page answers its older one that still waits.
    virtual QFuture<bool> promptAlarm(const QString& message, const void* caller) = 0;

    // The table in use, or null while none is installed (then a page's request is
    // refused with a warning).
    static PageDialogs* current();
    // Installs the table; the bridge does not own it.
    static void install(PageDialogs* dialogs);
};

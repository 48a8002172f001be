#pragma once

#include <vector>

class KvPage;

// A window that shows a page of the home page outside it: the main window's detached
// windows, as the home page sees them. The home page looks through them for the pages of
// a type (a question about a channel goes where it plays) and retitles them in a new
// language; it does not know the window class, which lies above it. A window is listed
// from its construction to its destruction, in the order the windows were made.
// GUI thread only.
class DetachedPageWindow
{
public:
    DetachedPageWindow();
    virtual ~DetachedPageWindow();
    DetachedPageWindow(const DetachedPageWindow&) = delete;
    DetachedPageWindow& operator=(const DetachedPageWindow&) = delete;

    // The page the window shows; null once it has none.
    virtual KvPage* shownPage() const = 0;
    // Puts the window's own texts into the language now applied.
    virtual void retranslate() = 0;

    // The open windows, oldest first.
    static const std::vector<DetachedPageWindow*>& all();
};

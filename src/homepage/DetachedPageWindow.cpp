/*
 * Keeps one process-wide list that a window joins in its constructor and leaves in its destructor.
 */
#include "homepage/DetachedPageWindow.h"

#include <algorithm>

namespace {

std::vector<DetachedPageWindow*>& windows()
{
    static std::vector<DetachedPageWindow*> list;
    return list;
}

} // namespace

DetachedPageWindow::DetachedPageWindow()
{
    windows().push_back(this);
}

DetachedPageWindow::~DetachedPageWindow()
{
    auto& list = windows();
    // std::remove keeps the order of the others, so the list stays oldest first.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

const std::vector<DetachedPageWindow*>& DetachedPageWindow::all()
{
    // The live list, not a copy: making or destroying a window while looping over it invalidates
    // the iterators.
    return windows();
}

/*
 * The arithmetic behind a tab strip, free of widgets. Tabs keep their preferred widths if these
 * fit, shrink towards the minimum if at least that fits, and otherwise stand at the minimum with
 * only a range of them shown. firstToShow then tells where that range must start to contain a
 * given tab.
 */
#include "TabStripLayout.h"

#include <QtGlobal>
#include <numeric>

namespace {

int totalWidth(const QList<int>& widths, int spacing)
{
    if (widths.isEmpty())
        return 0;
    return std::accumulate(widths.cbegin(), widths.cend(), 0) + spacing * int(widths.size() - 1);
}

// Each tab gives up the same share of its width above the minimum.
QList<int> shrunk(const QList<int>& preferred, const TabStripMetrics& m)
{
    const int n = int(preferred.size());
    // What remains once each tab has its minimum. Widths 100 and 200 with minimum 60, spacing 2
    // and 222 available give room 100 and slack 180, so the tabs become 82 and 137. Rounding down
    // means the sum never exceeds the space.
    const int room = m.available - m.spacing * (n - 1) - n * m.minWidth;
    qint64 slack = 0;
    for (int w : preferred)
        slack += qMax(0, w - m.minWidth);
    QList<int> widths;
    widths.reserve(n);
    for (int w : preferred) {
        const qint64 extra = slack > 0 ? qint64(qMax(0, w - m.minWidth)) * room / slack : 0;
        widths.append(m.minWidth + int(extra));
    }
    return widths;
}

} // namespace

TabStripLayout layoutTabStrip(const QList<int>& preferred, const TabStripMetrics& metrics, int first)
{
    TabStripLayout layout;
    const int n = int(preferred.size());
    if (n == 0)
        return layout;
    QList<int> clamped;
    clamped.reserve(n);
    for (int w : preferred)
        clamped.append(qMax(w, metrics.minWidth));
    if (totalWidth(clamped, metrics.spacing) <= metrics.available) {
        layout.widths = clamped;
    } else if (n * metrics.minWidth + metrics.spacing * (n - 1) <= metrics.available) {
        layout.widths = shrunk(clamped, metrics);
    } else {
        layout.scrolling = true;
        const int viewport = metrics.available - metrics.controlsWidth;
        // The last tab needs no spacing after it, hence the added one: a viewport of 250 with
        // minimum 60 and spacing 2 holds 252 / 62 = 4 tabs. At least one is shown, however narrow
        // the strip.
        layout.fitCount =
            qBound(1, (viewport + metrics.spacing) / qMax(1, metrics.minWidth + metrics.spacing), n);
        // The latest start still fills the range, so scrolling leaves no gap after the last tab.
        layout.first = qBound(0, first, n - layout.fitCount);
        layout.count = layout.fitCount;
        layout.widths = QList<int>(layout.count, metrics.minWidth);
        return layout;
    }
    layout.count = n;
    layout.fitCount = n;
    return layout;
}

int firstToShow(const TabStripLayout& layout, int index, int tabCount)
{
    if (!layout.scrolling || index < 0 || index >= tabCount)
        return layout.first;
    if (index < layout.first)
        return index;
    if (index >= layout.first + layout.fitCount)
        return index - layout.fitCount + 1;
    return layout.first;
}

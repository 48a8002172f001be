#pragma once

#include "KvCommonUIGlobal.h"

#include <QList>

// Where the open tabs of the tab strip go. Tabs keep their preferred widths when they
// fit; otherwise they shrink evenly toward the minimum width; when even that does not
// fit, the strip scrolls: every tab gets the minimum width, the scroll controls take
// controlsWidth at the right end, and only the tabs from `first` that fit whole are shown.
struct TabStripLayout
{
    QList<int> widths; // one per tab, for the tabs shown (all tabs when not scrolling)
    bool scrolling = false;
    int first = 0;    // the first tab shown
    int count = 0;    // how many tabs are shown from `first`
    int fitCount = 0; // how many tabs fit at once
};

struct TabStripMetrics
{
    int available = 0; // width for the tabs and, when scrolling, the controls
    int minWidth = 0;
    int spacing = 0;
    int controlsWidth = 0;
};

KVCOMMONUI_EXPORT TabStripLayout layoutTabStrip(const QList<int>& preferred, const TabStripMetrics& metrics,
                                                int first);

// The first tab to show so that tab `index` is shown, moving the view as little as possible.
KVCOMMONUI_EXPORT int firstToShow(const TabStripLayout& layout, int index, int tabCount);

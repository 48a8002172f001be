/*
 * Computes the home page's rectangles from the area size alone, then applies them to the widgets.
 * Each resize reaches setGeometry, which asks forArea for a fresh geometry, so no position carries
 * over from an earlier size. Captions, panels and strip are set in page coordinates, entries in
 * those of their panel. The item list serves Qt's layout interface, while placement goes through
 * separate guarded pointers.
 */
#include "homepage/HomePageUILayout.h"

#include <QWidget>
#include <QWidgetItem>

#include <algorithm>
#include <cmath>

namespace {

// Around the block, whatever the scale.
constexpr int kMarginX = 24;
constexpr int kMarginY = 16;
constexpr int kCaptionGap = 10;
constexpr int kStripGap = 16;

// The panels at scale 1: two rows of 150 pixel entries with 32 pixels above and below
// and 28 between them; the left panel needs 40 pixels at each side and 24 between
// entries at least, the right one 250 pixels of entry and 20 at each side.
constexpr qreal kPanelHeight = 392;
constexpr qreal kLargeEntry = 150;
constexpr qreal kRowGap = 28;
constexpr qreal kLeftSide = 40;
constexpr qreal kMinEntryGap = 24;
constexpr qreal kMaxEntryGap = 60;
constexpr qreal kPanelGap = 30;
// Used only in kMinWidth, which limits the scale; the width an entry really gets follows from the
// right panel in forArea.
constexpr qreal kSmallEntryWidth = 250;
constexpr qreal kSmallEntryHeight = 54;
constexpr int kMinSmallEntryHeight = 40;
constexpr qreal kSmallEntrySide = 20;
constexpr qreal kSmallEntryGap = 20;
// The original panels were 820 and 290 pixels wide.
constexpr qreal kOriginalWidth = 1110;
constexpr qreal kLeftShare = 820.0 / kOriginalWidth;
// The block grows no wider than this many times its width at the original ratio.
constexpr qreal kMaxWidthStretch = 1.25;
constexpr qreal kMinScale = 0.4;

// 2 * 40 + 4 * 150 + 3 * 24 = 752, which makes kMinWidth 752 + 30 + 250 = 1032.
constexpr qreal kMinLeftWidth = 2 * kLeftSide + 4 * kLargeEntry + 3 * kMinEntryGap;
constexpr qreal kMinWidth = kMinLeftWidth + kPanelGap + kSmallEntryWidth;

int px(qreal value)
{
    return int(std::lround(value));
}

} // namespace

HomePageGeometry HomePageGeometry::forArea(const QSize& area)
{
    HomePageGeometry g;
    // Clamped at zero because the layout's minimum size is zero, so areas smaller than the margins
    // can arrive.
    const int availW = std::max(0, area.width() - 2 * kMarginX);
    const int availH = std::max(0, area.height() - 2 * kMarginY);
    const int fixedV = kCaptionHeight + kCaptionGap + kStripGap;

    // The strip is charged at its minimum here, so it grows beyond 140 only when the width or
    // kMaxScale holds the scale down. For 1136 x 520, availH is 488 and byHeight is 300 / 392,
    // about 0.77; the panels become 300 high and the strip stays at 140.
    const qreal byHeight = (availH - fixedV - kMinStripHeight) / kPanelHeight;
    const qreal byWidth = availW / kMinWidth;
    // byHeight turns negative in a very low area; the lower bound keeps all scaled sizes positive.
    const qreal s = std::max(kMinScale, std::min({byHeight, byWidth, kMaxScale}));
    g.scale = s;

    const int panelH = px(kPanelHeight * s);
    const int stripH = std::clamp(availH - fixedV - panelH, int(kMinStripHeight), int(kMaxStripHeight));
    const int blockH = fixedV + panelH + stripH;
    const int blockW = std::min(availW, px(kOriginalWidth * s * kMaxWidthStretch));
    // A block higher than the area starts at the top margin instead of moving above it.
    const int top = kMarginY + std::max(0, (availH - blockH) / 2);
    const int left = kMarginX + std::max(0, (availW - blockW) / 2);

    const int gap = px(kPanelGap * s);
    const int leftW = px((blockW - gap) * kLeftShare);
    // Taken as the remainder, so rounding loses no pixel and the right panel ends flush with the
    // strip.
    const int rightW = blockW - gap - leftW;
    const int panelTop = top + kCaptionHeight + kCaptionGap;

    g.functionCaption = QRect(left, top, leftW, kCaptionHeight);
    g.basicCaption = QRect(left + leftW + gap, top, rightW, kCaptionHeight);
    g.functionPanel = QRect(left, panelTop, leftW, panelH);
    g.basicPanel = QRect(left + leftW + gap, panelTop, rightW, panelH);
    g.statusStrip = QRect(left, panelTop + panelH + kStripGap, blockW, stripH);

    // Large entries: two rows, the columns spread over the panel up to a largest gap.
    const int entry = px(kLargeEntry * s);
    const int side = px(kLeftSide * s);
    // For 1920 x 1080 the scale is 1.25, leftW 1253, side 50 and entry 188: (1253 - 100 - 752) / 3
    // gives 133, cut to 75. The row is then centred through x0.
    const int entryGap = std::clamp((leftW - 2 * side - 4 * entry) / 3, 0, px(kMaxEntryGap * s));
    const int rowW = 4 * entry + 3 * entryGap;
    const int rowGap = px(kRowGap * s);
    const int x0 = (leftW - rowW) / 2;
    const int y0 = (panelH - (2 * entry + rowGap)) / 2;
    for (int i = 0; i < 7; ++i) {
        const int row = i < 4 ? 0 : 1;
        // Row 2 reuses the columns of row 1 from the left, so entry 4 stands under entry 0 and the
        // fourth place stays empty.
        const int column = i < 4 ? i : i - 4;
        g.largeEntries[std::size_t(i)] =
            QRect(x0 + column * (entry + entryGap), y0 + row * (entry + rowGap), entry, entry);
    }

    // Small entries: one column, centred in the panel.
    const int smallSide = px(kSmallEntrySide * s);
    const int smallW = std::max(0, rightW - 2 * smallSide);
    // The floor of 40 takes effect below a scale of about 0.74.
    const int smallH = std::max(kMinSmallEntryHeight, px(kSmallEntryHeight * s));
    const int smallGap = px(kSmallEntryGap * s);
    const int smallY0 = (panelH - (4 * smallH + 3 * smallGap)) / 2;
    for (int i = 0; i < 4; ++i)
        g.smallEntries[std::size_t(i)] = QRect(smallSide, smallY0 + i * (smallH + smallGap), smallW, smallH);
    return g;
}

HomePageUILayout::HomePageUILayout(const Parts& parts)
{
    setContentsMargins(0, 0, 0, 0);
    m_functionCaption = parts.functionCaption;
    m_functionPanel = parts.functionPanel;
    m_basicCaption = parts.basicCaption;
    m_basicPanel = parts.basicPanel;
    m_statusStrip = parts.statusStrip;
    for (std::size_t i = 0; i < parts.largeEntries.size(); ++i)
        m_largeEntries[i] = parts.largeEntries[i];
    for (std::size_t i = 0; i < parts.smallEntries.size(); ++i)
        m_smallEntries[i] = parts.smallEntries[i];
    // The entries belong to their panels; the layout owns items for the home page's own
    // children only.
    for (QWidget* widget : {parts.functionCaption, parts.functionPanel, parts.basicCaption, parts.basicPanel,
                            parts.statusStrip}) {
        if (widget)
            m_items.append(new QWidgetItem(widget));
    }
}

HomePageUILayout::~HomePageUILayout()
{
    qDeleteAll(m_items);
}

// Takes ownership of the item, but setGeometry gives it no place, since it positions only the
// widgets named in Parts.
void HomePageUILayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

int HomePageUILayout::count() const
{
    return int(m_items.size());
}

QLayoutItem* HomePageUILayout::itemAt(int index) const
{
    // value() yields null outside the list, which is how Qt's loops over a layout find the end.
    return m_items.value(index);
}

// Ownership of the item passes to the caller.
QLayoutItem* HomePageUILayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

QSize HomePageUILayout::sizeHint() const
{
    return {1136, 520};
}

QSize HomePageUILayout::minimumSize() const
{
    // Lets the page shrink freely; forArea has to cope with whatever size results.
    return {0, 0};
}

void HomePageUILayout::setGeometry(const QRect& rect)
{
    // The base class records the rectangle that geometry() reports.
    QLayout::setGeometry(rect);
    const HomePageGeometry g = HomePageGeometry::forArea(rect.size());
    const QPoint origin = rect.topLeft();
    auto place = [&origin](QWidget* widget, const QRect& where) {
        if (widget)
            widget->setGeometry(where.translated(origin));
    };
    place(m_functionCaption, g.functionCaption);
    place(m_functionPanel, g.functionPanel);
    place(m_basicCaption, g.basicCaption);
    place(m_basicPanel, g.basicPanel);
    place(m_statusStrip, g.statusStrip);
    // Not translated by origin, since these rectangles are relative to the panel. The pointers
    // become null when a widget is destroyed, hence the check on every pass.
    for (std::size_t i = 0; i < m_largeEntries.size(); ++i) {
        if (m_largeEntries[i])
            m_largeEntries[i]->setGeometry(g.largeEntries[i]);
    }
    for (std::size_t i = 0; i < m_smallEntries.size(); ++i) {
        if (m_smallEntries[i])
            m_smallEntries[i]->setGeometry(g.smallEntries[i]);
    }
}

#pragma once

#include <QLayout>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <array>

class QWidget;

// Where the parts of the home page go in an area of a given size: the two captions, the
// two panels of entries side by side, the status strip under them, and the entries inside
// their panels (in panel coordinates).
//
// Everything of the panels scales with one factor, so that two rows of large entries
// always fit the height left above the status strip, from the smallest main window
// (1138 x 640) to a maximised one on a large screen; the captions and the strip keep
// their text sizes. The panels share the width that is left (in the ratio 820 : 290 of
// the original look) and keep their margins and their 20 pixel corner radius; above
// the largest factor the block stays at that size, centred.
struct HomePageGeometry
{
    qreal scale = 1.0;
    QRect functionCaption;
    QRect functionPanel;
    QRect basicCaption;
    QRect basicPanel;
    QRect statusStrip;
    // Seven large entries: row 1 (live view, playback, device management, alarm
    // configuration), row 2 (electronic map, event retrieval, settings).
    std::array<QRect, 7> largeEntries;
    // Four small entries, top to bottom.
    std::array<QRect, 4> smallEntries;

    static constexpr int kCaptionHeight = 22;
    static constexpr int kCornerRadius = 20;
    static constexpr qreal kMaxScale = 1.25;
    // Text rows of the status strip need this much height whatever the scale.
    static constexpr int kMinStripHeight = 140;
    static constexpr int kMaxStripHeight = 196;

    static HomePageGeometry forArea(const QSize& area);
};

// Places the home page's captions, panels, entries and status strip with
// HomePageGeometry whenever the home page changes size.
class HomePageUILayout : public QLayout
{
public:
    struct Parts
    {
        QWidget* functionCaption = nullptr;
        QWidget* functionPanel = nullptr;
        QWidget* basicCaption = nullptr;
        QWidget* basicPanel = nullptr;
        QWidget* statusStrip = nullptr;
        std::array<QWidget*, 7> largeEntries{};
        std::array<QWidget*, 4> smallEntries{};
    };

    explicit HomePageUILayout(const Parts& parts);
    ~HomePageUILayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    QList<QLayoutItem*> m_items;
    std::array<QPointer<QWidget>, 7> m_largeEntries;
    std::array<QPointer<QWidget>, 4> m_smallEntries;
    QPointer<QWidget> m_functionCaption;
    QPointer<QWidget> m_functionPanel;
    QPointer<QWidget> m_basicCaption;
    QPointer<QWidget> m_basicPanel;
    QPointer<QWidget> m_statusStrip;
};

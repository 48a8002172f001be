#pragma once

#include <QListView>
#include <QString>

class CustomTooltip;

// Drop-down list of the security-question boxes: an item whose text is wider than the
// list shows its full text in a tool tip next to the pointer.
class CustomListView : public QListView
{
    Q_OBJECT
public:
    explicit CustomListView(QWidget* parent = nullptr);

    CustomTooltip* tooltip() const { return m_pTooltip; }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void hideTooltip();
    void showTooltip(const QString& text, const QPoint& globalPos);

    CustomTooltip* m_pTooltip = nullptr;
    QString m_lastText; // the text shown last; empty while no tool tip shows
};

#pragma once

#include <QDialog>
#include <QPoint>

class QLabel;
class QPushButton;

// The main window's modal tip: an icon, a title, a text and an "Ok" button. Frameless,
// on top of other windows, dragged anywhere but over its close button strip.
class KvTipMessageBox : public QDialog
{
    Q_OBJECT
public:
    KvTipMessageBox(const QString& title, const QString& text, QWidget* parent = nullptr);

    // Width of the strip along the right edge where a press does not start a drag.
    static constexpr int kNoDragStripWidth = 32;
    // Whether a left press at pos (box coordinates) starts a drag in a box of size.
    static bool startsDrag(const QPoint& pos, const QSize& size);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void applyStyle();
    void buildWidgets(const QString& title, const QString& text);
    void buildLayout();

    QLabel* m_pIconLabel = nullptr;
    QLabel* m_pTitleLabel = nullptr;
    QLabel* m_pTextLabel = nullptr;
    QPushButton* m_pOkBtn = nullptr;
    QPoint m_dragStart;
    bool m_bDragging = false;
};

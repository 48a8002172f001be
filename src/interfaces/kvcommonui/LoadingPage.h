#pragma once

#include "KvCommonUIGlobal.h"

#include <QWidget>

class QTimer;

// A waiting page: a turning arc and the text "Loading...". The arc turns only while the
// page is visible. With coverParent true the page lies over its whole parent and follows
// its size (an overlay); with false it is an ordinary page placed by its owner.
class KVCOMMONUI_EXPORT LoadingPage : public QWidget
{
    Q_OBJECT
public:
    LoadingPage(QWidget* parent, bool coverParent);
    ~LoadingPage() override;

    void setText(const QString& text);
    QString text() const { return m_text; }
    bool isTurning() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTimer* m_pTimer = nullptr;
    QString m_text;
    int m_angle = 0;
    bool m_bCoverParent = false;
};

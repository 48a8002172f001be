#pragma once

#include <QObject>
#include <QPointer>

class QWidget;
class SdkLinkState;

// Dims an area (the home page, a detached window's page) while the link to the local
// service is lost, and takes its input, so that nothing there starts an action that would
// wait for the service: a shade, a window of its own over the area, shows the area as it
// was when the link went, darker, and takes the mouse, the wheel and the keys. A click
// gets ServiceGate's notice. When the link is restored or ended the shade goes and the
// area takes input again. An area made while the link is already lost is dimmed at once.
//
// A child of the area; the link state must outlive it.
class LinkShade : public QObject
{
    Q_OBJECT
public:
    LinkShade(SdkLinkState* link, QWidget* area);
    ~LinkShade() override;

    // The shade (none before the first loss); visible while the area is dimmed.
    QWidget* shade() const { return m_shade.data(); }
    bool isDimming() const { return m_dimming; }

    void dim();
    void undim();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QWidget* m_area;
    QPointer<QWidget> m_shade;
    bool m_dimming = false;
};

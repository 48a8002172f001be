#include "mainframe/LinkShade.h"

#include "SdkLinkState.h"
#include "mainframe/ServiceGate.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace {

// Shows the area as it was, darker, and takes the mouse. The area is drawn from a picture
// taken when the link went: the shade is a window of its own, which cannot let the area
// show through.
class ConnectionShade : public QWidget
{
public:
    explicit ConnectionShade(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("connectionShade"));
        // A window of its own: over the web views (composed with OpenGL) a plain child is
        // not seen.
        setAttribute(Qt::WA_NativeWindow);
        setAttribute(Qt::WA_NoMousePropagation);
        setFocusPolicy(Qt::StrongFocus); // the keys typed meanwhile end here
        setCursor(Qt::ForbiddenCursor);
        hide();
    }

    void setPicture(const QPixmap& picture)
    {
        m_picture = picture;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (m_picture.isNull())
            painter.fillRect(rect(), palette().window());
        else
            painter.drawPixmap(rect(), m_picture);
        painter.fillRect(rect(), QColor(0, 0, 0, 120));
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        e->accept();
        ServiceGate::showRefusal(this);
    }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { e->accept(); }
    void wheelEvent(QWheelEvent* e) override { e->accept(); }
    void keyPressEvent(QKeyEvent* e) override { e->accept(); }

private:
    QPixmap m_picture;
};

} // namespace

LinkShade::LinkShade(SdkLinkState* link, QWidget* area) : QObject(area), m_area(area)
{
    m_area->installEventFilter(this);
    if (link) {
        connect(link, &SdkLinkState::linkLost, this, &LinkShade::dim);
        connect(link, &SdkLinkState::linkRestored, this, &LinkShade::undim);
        connect(link, &SdkLinkState::linkEnded, this, &LinkShade::undim);
        if (link->isLost())
            dim();
    }
}

LinkShade::~LinkShade()
{
    // The shade belongs to the area's parent and would outlive this object.
    delete m_shade.data();
}

void LinkShade::dim()
{
    if (m_dimming)
        return;
    m_dimming = true;
    // The shade belongs to the area's parent, above the area, so that it still takes the
    // clicks while the area is disabled.
    if (!m_shade)
        m_shade = new ConnectionShade(m_area->parentWidget() ? m_area->parentWidget() : m_area);
    static_cast<ConnectionShade*>(m_shade.data())->setPicture(m_area->grab());
    m_area->setEnabled(false);
    place();
    m_shade->show();
    m_shade->raise();
    m_shade->setFocus();
}

void LinkShade::undim()
{
    if (!m_dimming)
        return;
    m_dimming = false;
    if (m_shade)
        m_shade->hide();
    m_area->setEnabled(true);
}

void LinkShade::place()
{
    if (!m_shade)
        return;
    const QWidget* host = m_shade->parentWidget();
    m_shade->setGeometry(host == m_area ? m_area->rect()
                                        : QRect(m_area->mapTo(host, QPoint(0, 0)), m_area->size()));
}

bool LinkShade::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_area && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        place();
    return QObject::eventFilter(watched, event);
}

#include "moc_LinkShade.cpp"

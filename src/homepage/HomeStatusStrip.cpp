#include "homepage/HomeStatusStrip.h"

#include "LibWebCommMgr.h"
#include "ListenerOwner.h"
#include "ParamsMgr.h"
#include "common/KvLogging.h"
#include "homepage/HomePageLanguage.h"
#include "webbridge/WebViewDataCenter.h"

#include <QDateTime>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Names of dynamic properties that a style sheet can select on; after changing one, repolish() has
// to run for the look to follow.
const char kNoRight[] = "noRight";
const char kAlert[] = "alert";

QLabel* makeLabel(QWidget* parent, const char* objectName)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(objectName));
    // Keeps Qt from guessing at rich text, so a label shows its characters as they are.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// One figure of the strip: a large number above its caption and a detail line.
QVBoxLayout* makeTile(QLabel* value, QLabel* caption, QLabel* detail)
{
    // Made without a parent; the addLayout() call in the constructor takes ownership.
    auto* tile = new QVBoxLayout;
    tile->setContentsMargins(0, 0, 0, 0);
    tile->setSpacing(2);
    tile->addStretch();
    tile->addWidget(value);
    tile->addWidget(caption);
    // A tile without a detail keeps the line empty, so the figures stay level.
    if (!detail) {
        detail = makeLabel(caption->parentWidget(), "homeStatusDetail");
        detail->setText(QStringLiteral(" "));
    }
    tile->addWidget(detail);
    tile->addStretch();
    return tile;
}

// A style sheet is not evaluated again by itself when a dynamic property changes, so the widget is
// taken out of the style and put back.
void repolish(QWidget* widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

} // namespace

HomeStatusStrip::HomeStatusStrip(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("homeStatusStrip"));
    // A QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);

    m_pNetwork = new QNetworkAccessManager(this);
    m_pNetwork->setProxy(QNetworkProxy::NoProxy); // the service is on the loopback address

    m_pOnlineValue = makeLabel(this, "homeStatusValue");
    m_pOnlineCaption = makeLabel(this, "homeStatusCaption");
    m_pOnlineDetail = makeLabel(this, "homeStatusDetail");
    m_pOfflineValue = makeLabel(this, "homeStatusValue");
    m_pOfflineCaption = makeLabel(this, "homeStatusCaption");
    m_pOfflineDetail = makeLabel(this, "homeStatusDetail");
    m_pAlarmValue = makeLabel(this, "homeStatusValue");
    m_pAlarmCaption = makeLabel(this, "homeStatusCaption");
    m_pEventsCaption = makeLabel(this, "homeStatusCaption");
    m_pEventsEmpty = makeLabel(this, "homeStatusDetail");

    auto* separator = new QFrame(this);
    separator->setObjectName(QStringLiteral("homeStatusSeparator"));
    separator->setFixedWidth(1);

    auto* events = new QVBoxLayout;
    events->setContentsMargins(0, 0, 0, 0);
    events->setSpacing(0);
    events->addStretch();
    events->addWidget(m_pEventsCaption);
    events->addSpacing(4);
    m_pRowsLayout = new QVBoxLayout;
    m_pRowsLayout->setContentsMargins(0, 0, 0, 0);
    m_pRowsLayout->setSpacing(0);
    // The buttons are made once and reused: updateRows() fills as many as there are events and
    // hides the rest.
    for (int i = 0; i < kNewestEvents; ++i) {
        auto* row = new QPushButton(this);
        row->setObjectName(QStringLiteral("homeEventRow"));
        row->setFlat(true);
        row->setCursor(Qt::PointingHandCursor);
        row->setFocusPolicy(Qt::NoFocus);
        // The button's text width is ignored, so a long event line cannot widen the strip.
        row->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->hide();
        // The index is captured, not an event id, because the event behind a button changes with
        // each answer. The bound check covers a click on a row whose event is gone.
        connect(row, &QPushButton::clicked, this, [this, i] {
            if (i < m_events.size())
                emit eventClicked(m_events.at(i).id);
        });
        m_rows << row;
        m_pRowsLayout->addWidget(row);
    }
    events->addLayout(m_pRowsLayout);
    events->addWidget(m_pEventsEmpty);
    events->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(28, 12, 24, 12);
    layout->setSpacing(0);
    for (QVBoxLayout* tile : {makeTile(m_pOnlineValue, m_pOnlineCaption, m_pOnlineDetail),
                              makeTile(m_pOfflineValue, m_pOfflineCaption, m_pOfflineDetail),
                              makeTile(m_pAlarmValue, m_pAlarmCaption, nullptr)}) {
        // Stretch 2 for each of the three tiles against 7 for the events shares out the width in
        // thirteenths.
        layout->addLayout(tile, 2);
        layout->addSpacing(16);
    }
    layout->addWidget(separator);
    layout->addSpacing(24);
    layout->addLayout(events, 7);

    WebViewDataCenter* relay = WebViewDataCenter::instance();
    // Both are emitted on the SDK's threads; the strip is reached on the GUI thread.
    connect(relay, &WebViewDataCenter::emitDevStatus, this, &HomeStatusStrip::refreshDevices);
    // With this as context the lambda is queued to the strip's thread and the connection ends with
    // the strip.
    connect(relay, &WebViewDataCenter::emitDataCacheNotify, this,
            [this](const QString& key, const QString&) { onDataCache(key); });

    retranslate();
    refreshDevices();
}

HomeStatusStrip::~HomeStatusStrip()
{
    // An answer that comes while the strip goes is not read.
    if (m_pPending) {
        // Disconnected first, because abort() emits finished() at once and would run
        // onEventsReply() on a strip being destroyed.
        m_pPending->disconnect(this);
        m_pPending->abort();
    }
}

QList<QPushButton*> HomeStatusStrip::eventRows() const
{
    QList<QPushButton*> shown;
    for (QPushButton* row : m_rows) {
        // isHidden() tells whether the row itself was hidden; isVisible() would be false for all
        // rows while the strip is out of view.
        if (!row->isHidden())
            shown << row;
    }
    return shown;
}

// Changes only the rows' look and tooltips. A click emits eventClicked either way, so the
// permission has to be tested by whoever handles it.
void HomeStatusStrip::setAlarmPageAllowed(bool allowed)
{
    if (m_bAlarmPageAllowed == allowed)
        return;
    m_bAlarmPageAllowed = allowed;
    updateRows();
}

void HomeStatusStrip::refreshDevices()
{
    m_counts = HomeStatus::countDevices(kvClientData()->groups());
    m_pOnlineValue->setText(QString::number(m_counts.devicesOnline));
    m_pOfflineValue->setText(QString::number(m_counts.devicesOffline));
    // The count is passed as n so that the translation can choose the right plural form.
    m_pOnlineDetail->setText(tr("%n channel(s) online", nullptr, m_counts.channelsOnline));
    m_pOfflineDetail->setText(tr("%n channel(s) offline", nullptr, m_counts.channelsOffline));
    const bool offline = m_counts.devicesOffline > 0;
    // A property never set reads as false, so the restyling is done only when the state really
    // changes.
    if (m_pOfflineValue->property(kAlert).toBool() != offline) {
        m_pOfflineValue->setProperty(kAlert, offline);
        repolish(m_pOfflineValue);
    }
}

// Every way out before the request either leaves the display alone or goes through showEvents()
// with an empty summary, which turns the alarm figure into a dash.
void HomeStatusStrip::refreshEvents()
{
    // Hidden, the strip asks for nothing; it asks when it comes into view.
    if (!isVisible())
        return;
    // Notices that arrive during a request are merged: three alarms while one answer is awaited
    // lead to a single further request.
    if (m_pPending) {
        m_bAskAgain = true;
        return;
    }
    LibWebCommMgr* session = kvLibWebCommMgr();
    // The events list is readable under event retrieval or alarm information.
    m_bEventsAllowed = session->getUserFunctionRights(KV::RIGHT_EVENT_RETRIEVAL) ||
                       session->getUserFunctionRights(KV::RIGHT_ALARM_INFORMATION);
    if (!m_bEventsAllowed || !session->isLoggedIn()) {
        // Without the right this shows "No permission"; with the right but no login, the text for
        // events that could not be loaded.
        showEvents({}, m_bEventsAllowed);
        return;
    }
    // The request carries the session's token: never to another user's listener.
    if (ListenerOwner::checkPort(quint16(ParamsMgr::g5rServerPort())) == ListenerOwner::Verdict::Refused) {
        qCWarning(lcHomePage) << "events not asked for: the service port is held by another user";
        showEvents({}, true);
        return;
    }
    QNetworkRequest request = session->serviceRequest(QStringLiteral("/api/events"));
    // A service that never answers still ends in finished(), with an error, so m_pPending does not
    // block later requests for good.
    request.setTransferTimeout(LibWebCommMgr::requestTimeoutMs());
    m_pPending = m_pNetwork->get(request);
    QNetworkReply* reply = m_pPending;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onEventsReply(reply); });
}

void HomeStatusStrip::onEventsReply(QNetworkReply* reply)
{
    // Deferred because the reply is still emitting the signal that led here.
    reply->deleteLater();
    // Must be cleared before the refreshEvents() below, which would otherwise find a request
    // pending and only set m_bAskAgain again.
    if (m_pPending == reply)
        m_pPending = nullptr;
    const HomeStatus::EventSummary summary = HomeStatus::summarizeEvents(reply->readAll(), kNewestEvents);
    if (!summary.valid)
        qCDebug(lcHomePage) << "events list not read: code" << summary.code << reply->errorString();
    showEvents(summary, true);
    if (m_bAskAgain) {
        // Reset before asking, so a notice during the next request can set it anew. If the strip
        // is hidden by now nothing is sent, and showEvent() asks later.
        m_bAskAgain = false;
        refreshEvents();
    }
}

void HomeStatusStrip::showEvents(const HomeStatus::EventSummary& summary, bool allowed)
{
    m_bEventsAllowed = allowed;
    // changeEvent() passes m_summary itself, so this may be a self-assignment, which leaves it
    // unchanged.
    m_summary = summary;
    m_events = summary.valid ? summary.newest : QList<HomeStatus::EventRow>();
    // -1 stands for unknown and is shown as a dash; 0 means the service reported no open alarms.
    m_unacknowledged = summary.valid ? summary.unacknowledged : -1;
    m_pAlarmValue->setText(m_unacknowledged < 0 ? QStringLiteral("\u2013")
                                                : QString::number(m_unacknowledged));
    const bool alert = m_unacknowledged > 0;
    if (m_pAlarmValue->property(kAlert).toBool() != alert) {
        m_pAlarmValue->setProperty(kAlert, alert);
        repolish(m_pAlarmValue);
    }
    if (!allowed)
        m_pEventsEmpty->setText(tr("No permission"));
    else if (!summary.valid)
        m_pEventsEmpty->setText(tr("The events could not be loaded"));
    else
        m_pEventsEmpty->setText(tr("No events"));
    m_pEventsEmpty->setVisible(m_events.isEmpty());
    updateRows();
}

void HomeStatusStrip::updateRows()
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (int i = 0; i < m_rows.size(); ++i) {
        QPushButton* row = m_rows.at(i);
        if (i >= m_events.size()) {
            row->hide();
            continue;
        }
        // The service's own texts ("Motion detected") in the client's language.
        HomeStatus::EventRow shown = m_events.at(i);
        // Translated in the copy only: m_events keeps the service's wording, so a later language
        // change starts from the original text.
        shown.description = HomePageLanguage::serviceText(shown.description);
        const QString text = HomeStatus::eventRowText(shown, now, QLocale());
        // Before the first layout pass the width is 0 and the full text is set; the next resize
        // cuts it. A layout 400 pixels wide leaves 384 for the text.
        const int room = qMax(0, m_pRowsLayout->geometry().width() - 16);
        row->setText(room > 0 ? row->fontMetrics().elidedText(text, Qt::ElideRight, room) : text);
        // The tooltip carries the uncut text, with the date or time as it reads now.
        row->setToolTip(m_bAlarmPageAllowed ? text + QLatin1Char('\n') + tr("Open Alarm Information")
                                            : tr("No permission"));
        if (row->property(kNoRight).toBool() != !m_bAlarmPageAllowed) {
            row->setProperty(kNoRight, !m_bAlarmPageAllowed);
            repolish(row);
        }
        row->show();
    }
}

// Sets the fixed captions only. The detail lines, the rows and the text for an empty list are
// rebuilt by refreshDevices() and showEvents(), so a language change needs all three calls.
void HomeStatusStrip::retranslate()
{
    m_pOnlineCaption->setText(tr("Devices online"));
    m_pOfflineCaption->setText(tr("Devices offline"));
    m_pAlarmCaption->setText(tr("Unacknowledged alarms"));
    m_pEventsCaption->setText(tr("Latest events"));
}

void HomeStatusStrip::onDataCache(const QString& key)
{
    // Notices with other keys are ignored.
    if (key == QLatin1String("vms.notify.alarm"))
        refreshEvents();
}

void HomeStatusStrip::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateRows(); // the rows' texts are cut to the new width
}

void HomeStatusStrip::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refreshDevices();
    // The widget already counts as visible here, so the visibility test in refreshEvents() lets
    // the request through.
    refreshEvents();
}

void HomeStatusStrip::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        refreshDevices();
        showEvents(m_summary, m_bEventsAllowed);
    } else if (event->type() == QEvent::LocaleChange) {
        updateRows();
    }
}

#include "moc_HomeStatusStrip.cpp"

#include "dialogs/CMessageBox.h"

#include "SkinMgr.h"

#include "common/ScreenLock.h"
#include "dialogs/AlarmPromptRules.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPromise>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kBoxWidth = 440;
constexpr int kBoxHeight = 230;
constexpr int kMessageWidth = 380;
constexpr int kMessageTop = 80;
constexpr int kMessageHeight = 30;
// How high a long message with the count line under it may start (below the cross).
constexpr int kHighestMessageTop = 40;
constexpr int kMoreGap = 4;
// How often a held prompt looks whether the modal window that holds it has gone.
constexpr int kHoldCheckMs = 250;
constexpr int kStripTop = 137;
constexpr int kButtonHeight = 30;
constexpr int kButtonPadding = 20;

} // namespace

CMessageBox::CMessageBox(QWidget* parent) : QDialog(parent)
{
    m_result = NoChoice;
    setStyleSheet(
        QStringLiteral("background-color: %1;border: 1px solid %3; color:%2;")
            .arg(SkinMgr::dlgBackgroundColor(), SkinMgr::oneLevelTextColor(), SkinMgr::dlgBorderColor()));
    setFixedSize(kBoxWidth, kBoxHeight);

    auto* closeBtn = new QPushButton(this);
    closeBtn->setObjectName(QLatin1String(kCloseButtonName));
    closeBtn->setStyleSheet(SkinMgr::patchSkinPaths(
        QStringLiteral("QPushButton{border:none;background: transparent;"
                       "border-image:url(./skin/client/default/MainFrame/Login/close.png);}")));
    closeBtn->setGeometry(400, 10, 24, 24);
    // Leaves the result as it is: closing is no choice.
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::close);

    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Never modal and never taking the focus from the field the user is typing in.
    setWindowModality(Qt::NonModal);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_QuitOnClose, false);
}

QPoint CMessageBox::placeOver(const QSize& box, const QRect& area, const QRect& screen)
{
    QPoint topLeft = area.center() - QPoint(box.width() / 2, box.height() / 2) + QPoint(1, 1);
    if (screen.isValid()) {
        topLeft.setX(
            qBound(screen.left(), topLeft.x(), qMax(screen.left(), screen.right() + 1 - box.width())));
        topLeft.setY(
            qBound(screen.top(), topLeft.y(), qMax(screen.top(), screen.bottom() + 1 - box.height())));
    }
    return topLeft;
}

QWidget* CMessageBox::mainWindow()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows)
        if (window->objectName() == QLatin1String("mainFrameUI") && window->isVisible())
            return window;
    return nullptr;
}

void CMessageBox::placeOverMainWindow()
{
    // Over the main window the user looks at, not the middle of the primary screen.
    QWidget* main = mainWindow();
    const QScreen* screen = main ? main->screen() : QGuiApplication::primaryScreen();
    const QRect free = screen ? screen->availableGeometry() : QRect();
    move(placeOver(size(), main ? main->frameGeometry() : free, free));
}

bool CMessageBox::execPrompt(const QString& message)
{
    showPrompt(message);
    QEventLoop loop;
    connect(this, &CMessageBox::answered, &loop, &QEventLoop::quit);
    if (isVisible())
        loop.exec();
    return m_result == PromptLater;
}

void CMessageBox::showPrompt(const QString& message, int more)
{
    setPrompt(message, more);
    // The window the user works in keeps the focus and the keystrokes.
    QWidget* active = QApplication::activeWindow();
    m_pKeepActive = active != this ? active : nullptr;
    m_bClickedInto = false;
    show();
}

void CMessageBox::setPrompt(const QString& message, int more)
{
    build();
    m_pMessageLabel->setText(message);
    m_pMoreLabel->setText(moreAlarmsText(more));
    m_pMoreLabel->setVisible(more > 0);
    fitMessageLabel();
}

QString CMessageBox::message() const
{
    return m_pMessageLabel ? m_pMessageLabel->text() : QString();
}

QString CMessageBox::moreText() const
{
    return m_pMoreLabel && !m_pMoreLabel->isHidden() ? m_pMoreLabel->text() : QString();
}

QString CMessageBox::moreAlarmsText(int more)
{
    return more > 0 ? tr("and %n more alarms", nullptr, more) : QString();
}

void CMessageBox::build()
{
    if (m_pMessageLabel)
        return;
    addMessageLabel();
    addButtonStrip();
    // A press anywhere in the prompt makes it the active window, so that the keyboard
    // reaches it from then on.
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

void CMessageBox::addMessageLabel()
{
    m_pMessageLabel = new QLabel(this);
    m_pMessageLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_pMessageLabel->setWordWrap(true);
    // Messages come from web pages: shown as they are, never as markup.
    m_pMessageLabel->setTextFormat(Qt::PlainText);
    m_pMessageLabel->setFixedWidth(kMessageWidth);
    m_pMessageLabel->setStyleSheet(
        QStringLiteral("QLabel{border:none;color: %1;font-size: 16px;}").arg(SkinMgr::oneLevelTextColor()));

    m_pMoreLabel = new QLabel(this);
    m_pMoreLabel->setObjectName(QLatin1String(kMoreLabelName));
    m_pMoreLabel->setWordWrap(true);
    m_pMoreLabel->setTextFormat(Qt::PlainText);
    m_pMoreLabel->setFixedWidth(kMessageWidth);
    m_pMoreLabel->setStyleSheet(QStringLiteral("QLabel{border:none;color: %1;font-size: 13px;}")
                                    .arg(SkinMgr::secondLevelTextColor()));
    m_pMoreLabel->hide();
}

void CMessageBox::fitMessageLabel()
{
    // A message of more lines than the usual height holds grows down to the button strip
    // instead of being cut at both ends; the count line under it lifts both when needed.
    m_pMessageLabel->ensurePolished();
    m_pMoreLabel->ensurePolished();
    const int moreHeight = m_pMoreLabel->isHidden() ? 0 : m_pMoreLabel->heightForWidth(kMessageWidth);
    const int gap = moreHeight > 0 ? kMoreGap : 0;
    const int room = kStripTop - kHighestMessageTop - gap - moreHeight;
    const int height = qBound(kMessageHeight, m_pMessageLabel->heightForWidth(kMessageWidth), room);
    const int top = qBound(kHighestMessageTop, kStripTop - height - gap - moreHeight, kMessageTop);
    m_pMessageLabel->setGeometry(50, top, kMessageWidth, height);
    m_pMoreLabel->setGeometry(50, top + height + gap, kMessageWidth, moreHeight);
}

QPushButton* CMessageBox::makeChoiceButton(const QString& text, const QString& sheet, const char* objectName,
                                           int result)
{
    auto* button = new QPushButton(text);
    button->setObjectName(QLatin1String(objectName));
    button->setStyleSheet(sheet);
    button->setFixedHeight(kButtonHeight);
    button->setFixedWidth(button->sizeHint().width() + kButtonPadding);
    connect(button, &QPushButton::clicked, this, [this, result] {
        m_result = result;
        close();
    });
    return button;
}

void CMessageBox::addButtonStrip()
{
    QPushButton* laterBtn = makeChoiceButton(
        tr("Prompt later"),
        QStringLiteral("QPushButton{background-color: %1; border-radius: 14px;font-size: 13px;color:%2;}")
            .arg(SkinMgr::hoverRedColor(), SkinMgr::oneLevelTextColor()),
        kLaterButtonName, PromptLater);
    QPushButton* closePromptBtn = makeChoiceButton(
        tr("Close prompt"),
        QStringLiteral("border-radius: 14px; border: 1px solid #666666; font-size: 13px;color:%1;")
            .arg(SkinMgr::oneLevelTextColor()),
        kClosePromptButtonName, ClosePrompt);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(30, 30, 30, 30);
    row->setSpacing(10);
    row->addStretch();
    row->addWidget(laterBtn, 0, Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(closePromptBtn, 0, Qt::AlignRight | Qt::AlignVCenter);

    auto* strip = new QWidget(this);
    strip->setStyleSheet(
        QStringLiteral("QWidget{background-color:transparent;border:none;font-size: 12px;}"));
    strip->setLayout(row);
    strip->setFixedSize(width() - 6, 80);
    strip->move(3, kStripTop);
}

bool CMessageBox::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::WindowActivate:
        // Shown without activating; where the platform activates it all the same, the
        // window the user works in gets the focus back until the user clicks in here.
        if (!m_bClickedInto && m_pKeepActive && m_pKeepActive->isVisible())
            m_pKeepActive->activateWindow();
        break;
    case QEvent::WindowBlocked:
        emit blocked();
        break;
    default:
        break;
    }
    return QDialog::event(e);
}

bool CMessageBox::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonPress && !m_bClickedInto) {
        m_bClickedInto = true;
        activateWindow();
    }
    return QDialog::eventFilter(watched, e);
}

void CMessageBox::done(int result)
{
    const bool wasActive = isActiveWindow();
    QDialog::done(result);
    if (wasActive && m_pKeepActive && m_pKeepActive->isVisible())
        m_pKeepActive->activateWindow();
    emit answered(m_result);
}

namespace {

// The client's one alarm prompt: gathers the alarms of every page, shows them through one
// box by AlarmPromptRules and answers every caller with that box's answer.
class AlarmPromptHost : public QObject
{
public:
    static AlarmPromptHost* instance()
    {
        static QPointer<AlarmPromptHost> host;
        if (!host)
            host = new AlarmPromptHost(qApp);
        return host;
    }

    QFuture<bool> add(const QString& message, const void* caller)
    {
        auto promise = std::make_shared<QPromise<bool>>();
        promise->start();
        supersede(caller);
        m_waiting.push_back({caller, promise});
        followHold();
        apply(m_rules.arrive(message, now()));
        return promise->future();
    }

    CMessageBox* shown() const { return m_rules.shown() ? m_pBox.data() : nullptr; }
    void setQuietPeriod(int ms) { m_rules.setQuietPeriod(ms); }

private:
    explicit AlarmPromptHost(QObject* parent) : QObject(parent)
    {
        m_clock.start();
        m_holdTimer.setInterval(kHoldCheckMs);
        connect(&m_holdTimer, &QTimer::timeout, this, &AlarmPromptHost::followHold);
        m_quietTimer.setSingleShot(true);
        m_quietTimer.setTimerType(Qt::PreciseTimer);
        connect(&m_quietTimer, &QTimer::timeout, this, [this] {
            // A timer may still run out a little early.
            if (const qint64 left = m_rules.quietLeft(now()); left > 0) {
                m_quietTimer.start(int(left));
                return;
            }
            followHold();
            apply(m_rules.quietEnded(now()));
        });
    }

    qint64 now() const { return m_clock.elapsed(); }

    // The caller's alarm that still waits is answered "keep prompting": its newer alarm
    // waits for the prompt's answer in its place.
    void supersede(const void* caller)
    {
        if (!caller)
            return;
        const auto older = std::find_if(m_waiting.begin(), m_waiting.end(), [caller](const Waiting& waiting) {
            return waiting.caller == caller;
        });
        if (older == m_waiting.end())
            return;
        const std::shared_ptr<QPromise<bool>> promise = older->promise;
        m_waiting.erase(older);
        promise->addResult(true);
        promise->finish();
    }

    // The prompt is held while nothing else may take input: the screen lock, or another
    // application-modal window (a question of the client), which it must not cover and
    // which would leave it unanswerable.
    bool clientHeld() const
    {
        if (ScreenLock::current())
            return true;
        QWidget* modal = QApplication::activeModalWidget();
        return modal && modal != m_pBox && modal->windowModality() == Qt::ApplicationModal;
    }

    // Keeps the rules' hold in line with the client, and hears when it ends.
    void followHold()
    {
        QDialog* lock = ScreenLock::current();
        if (lock && lock != m_pLock) {
            m_pLock = lock;
            connect(lock, &QDialog::finished, this, &AlarmPromptHost::lockEnded, Qt::UniqueConnection);
            connect(lock, &QObject::destroyed, this, &AlarmPromptHost::lockEnded, Qt::UniqueConnection);
        }
        const bool held = clientHeld();
        apply(m_rules.setLocked(held, now()));
        // Other modal windows tell nothing when they close: look again while held.
        if (held && !m_holdTimer.isActive())
            m_holdTimer.start();
        else if (!held)
            m_holdTimer.stop();
    }

    void lockEnded()
    {
        m_pLock = nullptr;
        followHold();
    }

    void apply(AlarmPromptRules::Step step)
    {
        switch (step) {
        case AlarmPromptRules::Step::Nothing:
            break;
        case AlarmPromptRules::Step::Show:
            if (!m_pBox) {
                m_pBox = new CMessageBox;
                connect(m_pBox, &CMessageBox::answered, this, &AlarmPromptHost::answered);
                connect(m_pBox, &CMessageBox::blocked, this, &AlarmPromptHost::followHold);
            }
            m_pBox->placeOverMainWindow();
            m_pBox->showPrompt(m_rules.newest(), m_rules.more());
            break;
        case AlarmPromptRules::Step::Update:
            if (m_pBox)
                m_pBox->setPrompt(m_rules.newest(), m_rules.more());
            break;
        case AlarmPromptRules::Step::Hide:
            if (m_pBox)
                m_pBox->hide();
            break;
        }
    }

    void answered(int result)
    {
        const bool later = result == CMessageBox::PromptLater;
        m_rules.answer(later, now());
        if (later)
            m_quietTimer.start(int(m_rules.quietLeft(now())));
        if (m_pBox)
            m_pBox->deleteLater();
        m_pBox = nullptr;
        // Every alarm of the round gets the round's answer.
        std::vector<Waiting> waiting;
        waiting.swap(m_waiting);
        for (const Waiting& one : waiting) {
            one.promise->addResult(later);
            one.promise->finish();
        }
    }

    AlarmPromptRules m_rules;
    QPointer<CMessageBox> m_pBox;
    QPointer<QDialog> m_pLock;
    struct Waiting
    {
        const void* caller; // compared only, never followed
        std::shared_ptr<QPromise<bool>> promise;
    };
    std::vector<Waiting> m_waiting;
    QTimer m_quietTimer;
    QTimer m_holdTimer;
    QElapsedTimer m_clock;
};

} // namespace

QFuture<bool> CMessageBox::promptAlarm(const QString& message, const void* caller)
{
    return AlarmPromptHost::instance()->add(message, caller);
}

void CMessageBox::setQuietPeriod(int ms)
{
    AlarmPromptHost::instance()->setQuietPeriod(ms);
}

CMessageBox* CMessageBox::shownPrompt()
{
    return AlarmPromptHost::instance()->shown();
}

#include "moc_CMessageBox.cpp"

/*
 * Shows a modal message box in the skin's look and returns the QMessageBox value of the chosen
 * button. The static calls lead to run(), which builds the box on the stack, blocks in exec() and
 * then reads the answer. While the box is built, addButtons() turns the button mask into buttons
 * in a fixed order and settles two things: which button Enter presses and which answer stands for
 * closing without a choice. A button click and reject() both store their answer before ending the
 * dialog.
 */
#include "KvMessageBox.h"

#include "SkinMgr.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Ties a QMessageBox button value to the object name by which style sheets and callers can find
// the button.
struct ButtonEntry
{
    int value;
    const char* objectName;
};

// Display order of the buttons, left to right.
constexpr ButtonEntry kButtons[] = {
    {QMessageBox::Ok, "okBtn"},           {QMessageBox::Save, "saveBtn"},
    {QMessageBox::Open, "openBtn"},       {QMessageBox::Yes, "yesBtn"},
    {QMessageBox::No, "noBtn"},           {QMessageBox::Abort, "abortBtn"},
    {QMessageBox::Retry, "retryBtn"},     {QMessageBox::Ignore, "ignoreBtn"},
    {QMessageBox::Close, "closeBoxBtn"},  {QMessageBox::Cancel, "cancelBtn"},
    {QMessageBox::Discard, "discardBtn"}, {QMessageBox::Apply, "applyBtn"},
    {QMessageBox::Reset, "resetBtn"},
};

// Buttons that go on with what the box asks, in display order: Enter presses the first
// shown when the caller names no default.
constexpr int kAcceptingButtons[] = {QMessageBox::Ok,  QMessageBox::Save,  QMessageBox::Open,
                                     QMessageBox::Yes, QMessageBox::Retry, QMessageBox::Apply};

// The mask of all buttons in the table; bits outside it are dropped from a caller's request.
int supportedButtons()
{
    int all = 0;
    for (const ButtonEntry& entry : kButtons)
        all |= entry.value;
    return all;
}

// The name serves both as the icon label's object name and as the style sheet selector that gives
// it an image, so the two uses must agree or the icon stays blank.
QString iconObjectName(KvMessageBox::Kind kind)
{
    switch (kind) {
    case KvMessageBox::Question:
        return QStringLiteral("questionIcon");
    case KvMessageBox::Critical:
        return QStringLiteral("criticalIcon");
    case KvMessageBox::Information:
        break;
    }
    return QStringLiteral("informationIcon");
}

// Question and Information share one image and differ only in their object name.
QString iconImage(KvMessageBox::Kind kind)
{
    return kind == KvMessageBox::Critical ? QStringLiteral("./skin/client/custom_color/yellow/icon_warn.png")
                                          : QStringLiteral("./skin/client/custom_color/blue/icon_info.png");
}

} // namespace

KvMessageBox::KvMessageBox(Kind kind, const QString& text, const QString& title, int buttons,
                           int defaultButton, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("KvMessageBox"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setWindowTitle(title);
    setAttribute(Qt::WA_StyledBackground);
    setMinimumSize(440, 228);
    setMaximumWidth(640);

    setStyleSheet(SkinMgr::patchSkinPaths(
        QStringLiteral("KvMessageBox{background-color:%1;border:1px solid %2;}"
                       "KvMessageBox QLabel{color:%3;border:none;background:transparent;}"
                       "KvMessageBox #title{font-size:16px;font-weight:500;}"
                       "KvMessageBox #text{font-size:14px;}"
                       "KvMessageBox #%5{border-image:url(%6);}"
                       "KvMessageBox QPushButton{min-width:88px;min-height:30px;border-radius:15px;"
                       "border:1px solid #666666;color:%3;background:transparent;font-size:14px;}"
                       "KvMessageBox QPushButton:default{background:%4;border:none;color:white;}"
                       "KvMessageBox #titleCloseBtn{min-width:20px;min-height:20px;border:none;"
                       "border-image:url(./skin/client/default/MainFrame/Login/close.png);}")
            .arg(SkinMgr::dlgBackgroundColor(), SkinMgr::dlgBorderColor(), SkinMgr::oneLevelTextColor(),
                 SkinMgr::btnColor(), iconObjectName(kind), iconImage(kind))));

    auto* icon = new QLabel(this);
    icon->setObjectName(iconObjectName(kind));
    icon->setFixedSize(24, 24);
    auto* titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("title"));
    titleLabel->setWordWrap(true);
    auto* closeBtn = new QPushButton(this);
    closeBtn->setObjectName(QStringLiteral("titleCloseBtn"));
    closeBtn->setFixedSize(20, 20);
    // Push buttons in a dialog are auto-default unless told otherwise; the close mark must not
    // become the button that Enter presses.
    closeBtn->setAutoDefault(false);
    closeBtn->setFocusPolicy(Qt::NoFocus);
    closeBtn->setToolTip(tr("Close"));
    connect(closeBtn, &QPushButton::clicked, this, &KvMessageBox::reject);

    auto* textLabel = new QLabel(text, this);
    textLabel->setObjectName(QStringLiteral("text"));
    textLabel->setWordWrap(true);
    // The text is shown as it is, never interpreted as markup.
    textLabel->setTextFormat(Qt::PlainText);
    // Lets the user copy the message. A press on the text therefore starts a selection instead of
    // dragging the box.
    textLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->addWidget(icon);
    titleRow->addSpacing(8);
    titleRow->addWidget(titleLabel, 1);
    titleRow->addWidget(closeBtn, 0, Qt::AlignTop);

    m_pButtonRow = new QHBoxLayout;
    m_pButtonRow->setContentsMargins(0, 0, 0, 0);
    m_pButtonRow->setSpacing(12);
    // The leading stretch pushes the buttons to the right edge.
    m_pButtonRow->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 24, 30, 24);
    layout->addLayout(titleRow);
    layout->addSpacing(20);
    layout->addWidget(textLabel);
    layout->addStretch(1);
    layout->addSpacing(16);
    layout->addLayout(m_pButtonRow);

    // Needs m_pButtonRow, so it comes after the layouts are built.
    addButtons(buttons, defaultButton);
}

KvMessageBox::~KvMessageBox() = default;

// The result is empty for a value outside the table and for a combination of buttons;
// effectiveDefault() uses this to recognise a single supported button.
QString KvMessageBox::buttonObjectName(int standardButton)
{
    for (const ButtonEntry& entry : kButtons)
        if (entry.value == standardButton)
            return QString::fromLatin1(entry.objectName);
    return QString();
}

// A button added to kButtons needs a case here too, or it appears without a caption.
QString KvMessageBox::buttonText(int standardButton)
{
    switch (standardButton) {
    case QMessageBox::Ok:
        return tr("OK");
    case QMessageBox::Save:
        return tr("Save");
    case QMessageBox::Open:
        return tr("Open");
    case QMessageBox::Yes:
        return tr("Yes");
    case QMessageBox::No:
        return tr("No");
    case QMessageBox::Abort:
        return tr("Abort");
    case QMessageBox::Retry:
        return tr("Retry");
    case QMessageBox::Ignore:
        return tr("Ignore");
    case QMessageBox::Close:
        return tr("Close");
    case QMessageBox::Cancel:
        return tr("Cancel");
    case QMessageBox::Discard:
        return tr("Discard");
    case QMessageBox::Apply:
        return tr("Apply");
    case QMessageBox::Reset:
        return tr("Reset");
    default:
        return QString();
    }
}

// Finds the answer for Escape or the close mark: Cancel if offered, otherwise No, otherwise the
// only button there is. Yes|No|Cancel gives Cancel, Yes|No gives No and Ok alone gives Ok.
// Abort|Retry gives 0, which is no button, because neither can be assumed.
int KvMessageBox::closingAnswer(int buttons)
{
    if (buttons & QMessageBox::Cancel)
        return QMessageBox::Cancel;
    if (buttons & QMessageBox::No)
        return QMessageBox::No;
    for (const ButtonEntry& entry : kButtons)
        if (buttons == entry.value)
            return entry.value;
    return 0;
}

// Decides which button Enter presses. The mask is cleaned here in the same way as in addButtons(),
// so a caller's raw mask gives the same result.
int KvMessageBox::effectiveDefault(int buttons, int defaultButton)
{
    buttons &= supportedButtons();
    if (buttons == 0)
        buttons = QMessageBox::Ok;
    // The caller's wish counts only if it is one single button that is really shown. With Yes|No
    // on offer, a default of Cancel or of Yes|No is ignored and Yes is chosen below.
    if (defaultButton != 0 && (buttons & defaultButton) == defaultButton &&
        !buttonObjectName(defaultButton).isEmpty())
        return defaultButton;
    for (const int value : kAcceptingButtons)
        if (buttons & value)
            return value;
    // No accepting button is shown: No|Cancel ends up with Cancel, while Abort|Ignore gives 0 and
    // leaves the box without a default.
    return closingAnswer(buttons);
}

void KvMessageBox::addButtons(int buttons, int defaultButton)
{
    buttons &= supportedButtons();
    // A mask with no supported button still gets OK, so that the box can be answered.
    if (buttons == 0)
        buttons = QMessageBox::Ok;
    defaultButton = effectiveDefault(buttons, defaultButton);
    for (const ButtonEntry& entry : kButtons) {
        if (!(buttons & entry.value))
            continue;
        auto* btn = new QPushButton(buttonText(entry.value), this);
        btn->setObjectName(QString::fromLatin1(entry.objectName));
        btn->setCursor(Qt::PointingHandCursor);
        const int value = entry.value;
        // Only the default button reacts to Enter; no button is chosen by focus alone.
        btn->setAutoDefault(false);
        // The value is captured by copy, since the loop variable is gone when the click comes.
        // done() receives the button value rather than QDialog::Accepted, so a click does not emit
        // accepted().
        connect(btn, &QPushButton::clicked, this, [this, value] {
            m_clicked = value;
            done(value);
        });
        m_pButtonRow->addWidget(btn);
        m_buttons.append({value, btn});
        if (value == defaultButton) {
            btn->setDefault(true);
            btn->setFocus();
        }
    }
    m_escapeAnswer = closingAnswer(buttons);
    // The closing answer stands until a button is clicked, so there is a defined result however
    // the dialog ends.
    m_clicked = m_escapeAnswer;
}

// Gives null for a button that this box does not show.
QAbstractButton* KvMessageBox::button(int standardButton) const
{
    for (const auto& entry : m_buttons)
        if (entry.first == standardButton)
            return entry.second;
    return nullptr;
}

// Escape, the close mark and closing the window all come here, because QDialog routes them to
// reject(). They end with the closing answer instead of QDialog's plain Rejected.
void KvMessageBox::reject()
{
    m_clicked = m_escapeAnswer;
    done(m_escapeAnswer);
}

void KvMessageBox::showEvent(QShowEvent* e)
{
    // The base class may position the dialog itself, so it runs first and the move below has the
    // last word.
    QDialog::showEvent(e);
    // Centred on the parent's window, or on the screen without one.
    const QWidget* anchor = parentWidget() ? parentWidget()->window() : nullptr;
    QRect area;
    if (anchor && anchor->isVisible())
        area = anchor->frameGeometry();
    else if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        area = s->availableGeometry();
    // For a parent frame of 1000 x 800 at (100, 50) the centre is (599, 449); a box of 440 x 228
    // has its own centre at (219, 113) and moves to (380, 336).
    if (area.isValid())
        move(area.center() - rect().center());
}

// The box has no title bar, so it is dragged by its own surface. The offset from its corner to the
// pointer stays constant: a box at (300, 200) pressed at (350, 220) keeps (50, 20) and goes to
// (350, 240) when the pointer reaches (400, 260).
void KvMessageBox::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        m_bDragging = true;
        m_dragOffset = e->globalPosition().toPoint() - pos();
        e->accept();
        return;
    }
    QDialog::mousePressEvent(e);
}

void KvMessageBox::mouseMoveEvent(QMouseEvent* e)
{
    if (m_bDragging) {
        move(e->globalPosition().toPoint() - m_dragOffset);
        e->accept();
        return;
    }
    QDialog::mouseMoveEvent(e);
}

void KvMessageBox::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        m_bDragging = false;
    QDialog::mouseReleaseEvent(e);
}

int KvMessageBox::run(Kind kind, QWidget* parent, const QString& text, const QString& title, int buttons,
                      int defaultButton)
{
    KvMessageBox box(kind, text, title, buttons, defaultButton, parent);
    // Runs a nested event loop, so timers and other events are still handled before this returns;
    // the parent must outlive the call, as it would otherwise delete a box that lives on the
    // stack.
    box.exec();
    return box.clickedButton();
}

int KvMessageBox::information(QWidget* parent, const QString& text, const QString& title, int buttons,
                              int defaultButton)
{
    return run(Information, parent, text, title, buttons, defaultButton);
}

int KvMessageBox::question(QWidget* parent, const QString& text, const QString& title, int buttons,
                           int defaultButton)
{
    return run(Question, parent, text, title, buttons, defaultButton);
}

int KvMessageBox::critical(QWidget* parent, const QString& text, const QString& title, int buttons,
                           int defaultButton)
{
    return run(Critical, parent, text, title, buttons, defaultButton);
}

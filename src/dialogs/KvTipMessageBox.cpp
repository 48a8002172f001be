/*
 * Builds a fixed-size tip box that the user drags by its own surface, as it has no system title
 * bar. The constructor sets size and sheet, creates the widgets and then arranges them;
 * buildLayout() must follow buildWidgets(), whose labels and button it uses. A left press records
 * the grab point, moves shift the box by it, and the release ends the drag.
 */
#include "dialogs/KvTipMessageBox.h"

#include "KvLogic.h"
#include "SkinMgr.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kBoxWidth = 440;
constexpr int kBoxHeight = 228;
constexpr int kTextWidth = 380;

// %1 is the background, %2 the button colour, %3 the border and %4 the text colour. The #
// selectors match object names set in buildWidgets(), so a widget renamed there loses its style.
const char* const kSheet = R"(
KvTipMessageBox { background: %1; border: 1px solid %3; }
#title, #text { color: %4; }
#title { font-size: 16px; font-weight: 500; line-height: 22px; border: none; }
#text { font-size: 14px; font-weight: 400; line-height: 20px; border: none; }
#questionIcon, #informationIcon { border-image: url(./skin/client/custom_color/blue/icon_info.png); }
#warningIcon { border-image: url(./skin/client/custom_color/yellow/icon_warn.png); }
#okBtn { background: %2; border: 1px solid #666666; border-radius: 16px; font-size: 14px; color: white; }
#close { border: none; background: transparent; border-image: url(./skin/client/default/MainFrame/Login/close.png); }
)";

} // namespace

KvTipMessageBox::KvTipMessageBox(const QString& title, const QString& text, QWidget* parent) : QDialog(parent)
{
    setFixedSize(kBoxWidth, kBoxHeight);
    applyStyle();
    buildWidgets(title, text);
    buildLayout();
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
}

// The sheet is set before the children exist; widgets added to the box later still take their
// style from it.
void KvTipMessageBox::applyStyle()
{
    setStyleSheet(SkinMgr::patchSkinPaths(
        QString::fromLatin1(kSheet).arg(SkinMgr::dlgBackgroundColor(), SkinMgr::btnColor(),
                                        SkinMgr::dlgBorderColor(), SkinMgr::oneLevelTextColor())));
}

void KvTipMessageBox::buildWidgets(const QString& title, const QString& text)
{
    auto* closeBtn = new QPushButton(this);
    closeBtn->setObjectName(QStringLiteral("close"));
    // Placed by hand, outside the layout: 396 + 24 leaves 20 pixels to the right edge, which holds
    // only while the box stays 440 wide.
    closeBtn->setGeometry(396, 30, 24, 24);
    // Enter goes to "Ok" only; the cross is for the mouse, Escape closes as it does.
    closeBtn->setAutoDefault(false);
    closeBtn->setFocusPolicy(Qt::NoFocus);
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::close);

    m_pIconLabel = new QLabel(this);
    m_pIconLabel->setObjectName(QStringLiteral("warningIcon"));
    KvLogic::setMyFixedSize(m_pIconLabel, 24, 24);

    m_pTitleLabel = new QLabel(this);
    m_pTitleLabel->setObjectName(QStringLiteral("title"));
    m_pTitleLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_pTitleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pTitleLabel->setWordWrap(true);
    m_pTitleLabel->setText(title);

    m_pTextLabel = new QLabel(this);
    m_pTextLabel->setObjectName(QStringLiteral("text"));
    m_pTextLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_pTextLabel->setWordWrap(true);
    m_pTextLabel->setText(text);
    m_pTextLabel->setFixedWidth(kTextWidth);

    m_pOkBtn = new QPushButton(tr("Ok"), this);
    m_pOkBtn->setObjectName(QStringLiteral("okBtn"));
    m_pOkBtn->setFixedSize(100, 32);
    m_pOkBtn->setDefault(true);
    // Ends the dialog with the result Accepted; the cross and Escape end it with Rejected.
    connect(m_pOkBtn, &QPushButton::clicked, this, &QDialog::accept);
}

void KvTipMessageBox::buildLayout()
{
    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->addWidget(m_pIconLabel);
    titleRow->addSpacing(8);
    titleRow->addWidget(m_pTitleLabel);
    titleRow->addStretch();

    auto* textRow = new QHBoxLayout;
    textRow->setContentsMargins(0, 0, 0, 0);
    textRow->addWidget(m_pTextLabel);
    textRow->addStretch();

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(m_pOkBtn);

    auto* layout = new QVBoxLayout(this);
    // Margins of 30 on both sides of 440 leave 380, which is kTextWidth; change these together.
    layout->setContentsMargins(30, 30, 30, 30);
    layout->addLayout(titleRow);
    layout->addSpacing(28);
    layout->addLayout(textRow);
    layout->addStretch();
    layout->addLayout(buttonRow);
}

// In a box 440 wide the limit is 408: a press at x = 407 starts a drag, one at 408 does not.
bool KvTipMessageBox::startsDrag(const QPoint& pos, const QSize& size)
{
    return QRect(QPoint(0, 0), size).contains(pos) && pos.x() < size.width() - kNoDragStripWidth;
}

void KvTipMessageBox::mousePressEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    if (e->button() == Qt::LeftButton && startsDrag(pos, size())) {
        m_dragStart = pos;
        m_bDragging = true;
    }
    QDialog::mousePressEvent(e);
}

// Keeps the grab point under the cursor: with the box at (100, 100) and a press at (50, 20), a
// cursor at (55, 18) in the box moves it to (105, 98).
void KvTipMessageBox::mouseMoveEvent(QMouseEvent* e)
{
    if (m_bDragging && (e->buttons() & Qt::LeftButton))
        move(pos() - m_dragStart + e->position().toPoint());
    QDialog::mouseMoveEvent(e);
}

void KvTipMessageBox::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        m_bDragging = false;
    QDialog::mouseReleaseEvent(e);
}

#include "moc_KvTipMessageBox.cpp"

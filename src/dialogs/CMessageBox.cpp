#include "CMessageBox.h"

#include "SkinMgr.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr int kBoxWidth = 440;
constexpr int kBoxHeight = 230;
constexpr int kMessageWidth = 380;
constexpr int kMessageTop = 80;
constexpr int kMessageHeight = 30;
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

bool CMessageBox::execPrompt(const QString& message)
{
    addMessageLabel(message);
    addButtonStrip();
    exec();
    return m_result == PromptLater;
}

void CMessageBox::addMessageLabel(const QString& message)
{
    auto* label = new QLabel(this);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    label->setWordWrap(true);
    // Messages come from web pages: shown as they are, never as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(message);
    label->setFixedWidth(kMessageWidth);
    label->setStyleSheet(
        QStringLiteral("QLabel{border:none;color: %1;font-size: 16px;}").arg(SkinMgr::oneLevelTextColor()));
    // A message of more lines than the usual height holds grows down to the button strip
    // instead of being cut at both ends.
    label->ensurePolished();
    const int height = qBound(kMessageHeight, label->heightForWidth(kMessageWidth), kStripTop - kMessageTop);
    label->setGeometry(50, kMessageTop, kMessageWidth, height);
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
    strip->move(3, 137);
}

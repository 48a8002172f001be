#include "login/widgets/CustomTooltip.h"

#include "SkinMgr.h"

#include <QLabel>

namespace {
constexpr int kLabelMinimumWidth = 360;
const char* const kLabelSheet = "background-color: %1; color: %2; padding: 5px;";
} // namespace

CustomTooltip::CustomTooltip(QWidget* parent) : QWidget(parent)
{
    // Qt::Tool makes this a window of its own despite its parent, so the list does not clip it and
    // move() takes screen coordinates.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowTransparentForInput);
    setAttribute(Qt::WA_TransparentForMouseEvents);

    m_pLabel = new QLabel(this);
    m_pLabel->setWordWrap(true);
    // Keeps adjustSize() from wrapping a long text into a narrow column.
    m_pLabel->setMinimumWidth(kLabelMinimumWidth);
    m_pLabel->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    m_pLabel->setStyleSheet(QString::fromLatin1(kLabelSheet)
                                .arg(kvSkinMgr()->dlgBackgroundColor(), kvSkinMgr()->oneLevelTextColor()));
}

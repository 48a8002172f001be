#include "login/widgets/LanguageComboBox.h"

#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>

LanguageComboBox::LanguageComboBox(QWidget* parent) : QComboBox(parent)
{
    auto* edit = new QLineEdit;
    edit->setAlignment(Qt::AlignRight);
    edit->setReadOnly(true);
    // The combo box takes ownership of the edit, which was created without a parent.
    setLineEdit(edit);
    edit->installEventFilter(this);
    setContextMenuPolicy(Qt::NoContextMenu);
}

bool LanguageComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonPress) {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            showPopup();
        // Consumed whichever button it was, so the edit never handles the press itself.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

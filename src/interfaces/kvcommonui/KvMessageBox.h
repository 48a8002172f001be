#pragma once

#include "KvCommonUIGlobal.h"

#include <QDialog>
#include <QMessageBox>
#include <QPoint>

class QAbstractButton;
class QLabel;
class QHBoxLayout;

// The client's modal message box: frameless, its own title row, an icon by kind, the
// text and a row of buttons. Buttons carry the toolkit's standard button values
// (QMessageBox::Ok 0x400, Yes 0x4000, No 0x10000 ...) and stable object names, in the
// order they are shown: "okBtn", "saveBtn", "openBtn", "yesBtn", "noBtn", "abortBtn",
// "retryBtn", "ignoreBtn", "closeBoxBtn", "cancelBtn", "discardBtn", "applyBtn",
// "resetBtn"; the cross of the title row is "titleCloseBtn".
//
// The static calls return the value of the button pressed. Enter presses the default
// button: the one asked for, or without one (0) the first shown of OK, Save, Open, Yes,
// Retry and Apply, or else the button of the closing answer below. Closing the box any other way (Escape, the
// cross) answers with Cancel when shown, else No, else the only button when there is one, and otherwise 0. A
// box asked for without buttons shows OK.
class KVCOMMONUI_EXPORT KvMessageBox : public QDialog
{
    Q_OBJECT
public:
    enum Kind
    {
        Information,
        Question,
        Critical
    };
    Q_ENUM(Kind)

    KvMessageBox(Kind kind, const QString& text, const QString& title, int buttons, int defaultButton,
                 QWidget* parent = nullptr);
    ~KvMessageBox() override;

    static int information(QWidget* parent, const QString& text, const QString& title,
                           int buttons = QMessageBox::Ok, int defaultButton = QMessageBox::NoButton);
    static int question(QWidget* parent, const QString& text, const QString& title,
                        int buttons = QMessageBox::Yes | QMessageBox::No,
                        int defaultButton = QMessageBox::NoButton);
    static int critical(QWidget* parent, const QString& text, const QString& title,
                        int buttons = QMessageBox::Ok, int defaultButton = QMessageBox::NoButton);

    // Value of the button pressed; the closing answer (above) until one is.
    int clickedButton() const { return m_clicked; }
    QAbstractButton* button(int standardButton) const;

    // Object name of a standard button's push button; empty for an unsupported value.
    static QString buttonObjectName(int standardButton);
    // The button Enter presses in a box of these buttons asked for with defaultButton.
    static int effectiveDefault(int buttons, int defaultButton);
    // The answer of Escape and the cross in a box of these buttons (0 when none).
    static int closingAnswer(int buttons);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void reject() override;

private:
    void addButtons(int buttons, int defaultButton);
    static QString buttonText(int standardButton);
    static int run(Kind kind, QWidget* parent, const QString& text, const QString& title, int buttons,
                   int defaultButton);

    QHBoxLayout* m_pButtonRow = nullptr;
    QList<QPair<int, QAbstractButton*>> m_buttons;
    int m_escapeAnswer = 0;
    int m_clicked = 0;
    QPoint m_dragOffset;
    bool m_bDragging = false;
};

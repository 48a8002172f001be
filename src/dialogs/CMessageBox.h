#pragma once

#include <QDialog>

class QPushButton;

// The device alarm prompt raised by web pages: a message with "Prompt later" and
// "Close prompt". Frameless, on top of other windows, built for one prompt.
class CMessageBox : public QDialog
{
    Q_OBJECT
public:
    // Results of the prompt.
    enum PromptResult
    {
        NoChoice = -1,   // closed by the cross, Escape or any other way
        PromptLater = 0, // "Prompt later"
        ClosePrompt = 1, // "Close prompt"
    };

    explicit CMessageBox(QWidget* parent = nullptr);

    // Shows the message modally. True only when the user chose "Prompt later".
    bool execPrompt(const QString& message);

    // Where a box of the given size lies centred over the area (the main window), kept
    // inside the screen's free area when one is given.
    static QPoint placeOver(const QSize& box, const QRect& area, const QRect& screen = QRect());
    // The client's main window when it is shown, otherwise none.
    static QWidget* mainWindow();

    // The user's choice; meaningful once execPrompt has returned.
    int promptResult() const { return m_result; }

    // Object names of the buttons (the cross, the two choices).
    static constexpr const char* kCloseButtonName = "promptCloseBtn";
    static constexpr const char* kLaterButtonName = "promptLaterBtn";
    static constexpr const char* kClosePromptButtonName = "closePromptBtn";

private:
    void addMessageLabel(const QString& message);
    void addButtonStrip();
    QPushButton* makeChoiceButton(const QString& text, const QString& sheet, const char* objectName,
                                  int result);

    qint32 m_result = NoChoice;
};

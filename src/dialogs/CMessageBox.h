#pragma once

#include <QDialog>
#include <QFuture>
#include <QPointer>

class QLabel;
class QPushButton;

// The device alarm prompt raised by web pages: a message with "Prompt later" and
// "Close prompt". Frameless and on top of other windows, but never modal and never
// taking the focus: the user goes on typing and clicking in the main window while it is
// shown, and uses it with the mouse (and the keyboard once clicked into).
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

    // Shows the message and returns once it is answered; the rest of the client goes on
    // meanwhile. True only when the user chose "Prompt later".
    bool execPrompt(const QString& message);
    // Shows the message without taking the focus; answered() follows.
    void showPrompt(const QString& message, int more = 0);
    // The texts of the prompt: the newest alarm, and the count of the others it stands for.
    void setPrompt(const QString& message, int more);
    QString message() const;
    QString moreText() const;
    // "and N more alarms", translated; empty for none.
    static QString moreAlarmsText(int more);

    // The client's one alarm prompt for an alarm: shows it, or brings the open prompt up
    // to date with it (AlarmPromptRules). The future ends with that prompt's answer: true
    // when the user chose "Prompt later". Of the alarms of one caller (a page) only the
    // newest waits: when the caller raises another, its older one still waiting ends at
    // once with true (keep prompting), so a prompt left open through a long shift holds
    // one answer per page, not one per alarm. A null caller's alarms all wait.
    static QFuture<bool> promptAlarm(const QString& message, const void* caller = nullptr);
    // The client's alarm prompt while it is shown, otherwise none.
    static CMessageBox* shownPrompt();
    // The quiet period after "Prompt later" (AlarmPromptRules::kQuietMs); tests shorten it.
    static void setQuietPeriod(int ms);

    // Where a box of the given size lies centred over the area (the main window), kept
    // inside the screen's free area when one is given.
    static QPoint placeOver(const QSize& box, const QRect& area, const QRect& screen = QRect());
    // The client's main window when it is shown, otherwise none.
    static QWidget* mainWindow();
    // Moves the box over the main window (or the primary screen without one).
    void placeOverMainWindow();

    // The user's choice; meaningful once the prompt was answered.
    int promptResult() const { return m_result; }

    // Object names of the buttons (the cross, the two choices) and of the count line.
    static constexpr const char* kCloseButtonName = "promptCloseBtn";
    static constexpr const char* kLaterButtonName = "promptLaterBtn";
    static constexpr const char* kClosePromptButtonName = "closePromptBtn";
    static constexpr const char* kMoreLabelName = "promptMoreLabel";

signals:
    // The prompt ended with the given PromptResult.
    void answered(int result);
    // The prompt was shown while a modal window (such as the screen lock) held the
    // client, or such a window opened over it.
    void blocked();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void done(int result) override;

private:
    void build();
    void addMessageLabel();
    void addButtonStrip();
    void fitMessageLabel();
    QPushButton* makeChoiceButton(const QString& text, const QString& sheet, const char* objectName,
                                  int result);

    qint32 m_result = NoChoice;
    QLabel* m_pMessageLabel = nullptr;
    QLabel* m_pMoreLabel = nullptr;
    // The window that was active when the prompt showed: it keeps the focus until the
    // user clicks into the prompt.
    QPointer<QWidget> m_pKeepActive;
    bool m_bClickedInto = false;
};

#pragma once

#include <QString>
#include <QtGlobal>

// When the client's one alarm prompt shows, and what it says. Pure rules, no widgets;
// times are milliseconds of any steady clock, given by the caller.
//
// - One prompt at a time: alarms that come while it is shown update it to the newest
//   alarm and the count of the others gathered with it.
// - While the screen is locked the prompt is held (hidden, or not shown yet); after the
//   unlock it shows the newest alarm with the count of those that came meanwhile.
// - After "Prompt later" alarms are gathered for kQuietMs, then one prompt shows the
//   newest with the count. Any other answer ends the round without a quiet period.
class AlarmPromptRules
{
public:
    // Quiet period after "Prompt later": long enough for the user to finish what the
    // prompt interrupted, short enough that a burst of alarms is not missed for long.
    static constexpr qint64 kQuietMs = 30000;

    explicit AlarmPromptRules(qint64 quietMs = kQuietMs) : m_quietMs(quietMs) {}
    void setQuietPeriod(qint64 quietMs) { m_quietMs = quietMs; }

    // What the prompt window has to do after an input.
    enum class Step
    {
        Nothing, // stays as it is (shown or held)
        Show,    // show the prompt with newest() and more()
        Update,  // the shown prompt takes newest() and more()
        Hide,    // hide the shown prompt: it is held until shown again
    };

    // An alarm with the given prompt text came.
    Step arrive(const QString& text, qint64 nowMs);
    // The screen lock opened (true) or ended (false).
    Step setLocked(bool locked, qint64 nowMs);
    // The user answered the shown prompt: the round with every gathered alarm ends.
    void answer(bool later, qint64 nowMs);
    // The quiet period's timer ran out (harmless when called early or twice).
    Step quietEnded(qint64 nowMs);

    // Milliseconds until the quiet period ends; 0 when none runs.
    qint64 quietLeft(qint64 nowMs) const;
    bool locked() const { return m_locked; }
    bool shown() const { return m_shown; }
    // Alarms gathered in this round (0: no round); more() of them besides the newest.
    int gathered() const { return m_gathered; }
    int more() const { return m_gathered > 0 ? m_gathered - 1 : 0; }
    QString newest() const { return m_newest; }

private:
    // Shows a held round when nothing holds it any more.
    Step release(qint64 nowMs);

    qint64 m_quietMs;
    QString m_newest;
    int m_gathered = 0;
    qint64 m_quietUntil = 0;
    bool m_quiet = false;
    bool m_locked = false;
    bool m_shown = false;
};

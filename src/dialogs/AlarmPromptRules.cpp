#include "dialogs/AlarmPromptRules.h"

AlarmPromptRules::Step AlarmPromptRules::arrive(const QString& text, qint64 nowMs)
{
    m_newest = text;
    ++m_gathered;
    if (m_shown)
        return Step::Update;
    return release(nowMs);
}

AlarmPromptRules::Step AlarmPromptRules::setLocked(bool locked, qint64 nowMs)
{
    if (locked == m_locked)
        return Step::Nothing;
    m_locked = locked;
    if (locked) {
        if (!m_shown)
            return Step::Nothing;
        // The count and the newest text stay, so release() can show the same round after the
        // unlock.
        m_shown = false;
        return Step::Hide;
    }
    return release(nowMs);
}

void AlarmPromptRules::answer(bool later, qint64 nowMs)
{
    m_shown = false;
    m_gathered = 0;
    m_newest.clear();
    m_quiet = later;
    m_quietUntil = later ? nowMs + m_quietMs : 0;
}

AlarmPromptRules::Step AlarmPromptRules::quietEnded(qint64 nowMs)
{
    return release(nowMs);
}

qint64 AlarmPromptRules::quietLeft(qint64 nowMs) const
{
    return m_quiet ? qMax<qint64>(0, m_quietUntil - nowMs) : 0;
}

AlarmPromptRules::Step AlarmPromptRules::release(qint64 nowMs)
{
    // The end itself counts as over: "Prompt later" at 5000 with a quiet period of 30000 ends at
    // 35000.
    if (m_quiet && nowMs >= m_quietUntil)
        m_quiet = false;
    if (m_shown || m_gathered == 0 || m_locked || m_quiet)
        return Step::Nothing;
    m_shown = true;
    return Step::Show;
}

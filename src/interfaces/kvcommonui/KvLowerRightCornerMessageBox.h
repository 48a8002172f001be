#pragma once

#include "KvCommonUIGlobal.h"

#include <QUrl>
#include <QWidget>

class QTimer;

// A passing notice in the lower right corner of the parent's window (the main window for
// the client's own notices), where the user is looking; without a parent, or while that
// window is hidden or minimised, in the corner of the available area of the screen (the
// parent's screen, else the primary one). The corner is kept inside the screen's
// available area even when the window reaches past it. It neither takes the focus nor blocks; it goes
// away by itself after displayMs() (a notice with an "Open" link stays a little longer so
// the link can be used) or when its cross is clicked. Several notices stack upwards.
//
// With openUrl set, the text is taken as the path of a local file or folder and the
// notice offers to open it with the desktop's handler. Anything that is not an existing
// local path (web addresses, other schemes) gets no link.
class KVCOMMONUI_EXPORT KvLowerRightCornerMessageBox : public QWidget
{
    Q_OBJECT
public:
    KvLowerRightCornerMessageBox(QWidget* parent, const QString& text, const QString& title, bool openUrl);
    ~KvLowerRightCornerMessageBox() override;

    // Shows a notice and returns at once. The notice deletes itself when it goes.
    static KvLowerRightCornerMessageBox* success(QWidget* parent, const QString& text, const QString& title,
                                                 const bool& openUrl);

    int displayMs() const;
    // The local file or folder that the "Open" link opens; empty when there is no link.
    QUrl openTarget() const { return m_target; }

    // The local file or folder a shown path stands for; empty when it is not an existing
    // local path. Accepts both separators and file: URLs.
    static QUrl localOpenTarget(const QString& shownPath);

    // The area whose lower right corner a notice of that parent goes to, in global
    // coordinates: the parent's window (clipped to its screen's available area) when it
    // is shown and not minimised, else the screen's available area.
    static QRect cornerArea(const QWidget* parent);

    // Milliseconds a notice stays, without and with an "Open" link.
    static constexpr int kDisplayMs = 3000;
    static constexpr int kDisplayWithLinkMs = 6000;

protected:
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    void placeInCorner();
    void openTargetNow();

    QTimer* m_pTimer = nullptr;
    QUrl m_target;
    QRect m_area; // where it was placed; notices of the same area stack
};

#pragma once

#include "dialogs/EnterKeyFilter.h"
#include "webbridge/VmsWebWidgets.h"

#include <QDialog>
#include <QString>

class MyPushButton;

// The frameless window of the service's file management pages (video files, pictures):
// the page fills the window, three small buttons in its top-right corner maximise,
// restore and close it. No key closes the window or presses one of its buttons.
//
// It opens centred on the main window, with a 1-pixel border in the skin's colours; a
// file window opened while another one is shown (the picture files from the video files)
// opens beside that one, not on top of it.
//
// The close button hides the window and emits emitOnClose while it is still handling its
// click: a receiver that destroys the dialog defers that to the event loop.
class VideoFileDlg : public QDialog
{
    Q_OBJECT
public:
    VideoFileDlg(const QString& url, QWidget* parent);

    VmsWebWidgets& webWidgets() { return m_webWidgets; }

    static constexpr int kMinimumWidth = 1100;
    static constexpr int kMinimumHeight = 730;
    static constexpr const char* kMaxButtonName = "fileDlgMaxBtn";
    static constexpr const char* kRestoreButtonName = "fileDlgRestoreBtn";
    static constexpr const char* kCloseButtonName = "fileDlgCloseBtn";

signals:
    void emitOnClose();

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    MyPushButton* makeButton(const char* objectName, const QString& image);
    void placeButtons();
    void placeWindow();
    void onCloseClicked();
    void onMaxClicked();
    void onRestoreClicked();

    VmsWebWidgets m_webWidgets;
    MyPushButton* m_pMaxBtn = nullptr;
    MyPushButton* m_pRestoreBtn = nullptr;
    MyPushButton* m_pCloseBtn = nullptr;
    EnterKeyFilter m_keyFilter;
    bool m_bPlaced = false;
};

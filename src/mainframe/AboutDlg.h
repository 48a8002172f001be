#pragma once

#include <QDialog>
#include <QPoint>
#include <QString>

#include <functional>

class QFont;
class QPushButton;
class QUrl;

// The About dialog: the client's name and version, and a link to the licence texts of
// the open-source software that ships with the client. Frameless, dragged by a press
// anywhere outside the close button's strip.
class AboutDlg : public QDialog
{
    Q_OBJECT
public:
    explicit AboutDlg(QWidget* parent = nullptr);

    // Hands a local folder to the system's file browser; returns whether it was taken.
    // Replaceable so that tests can see the address without starting a file browser.
    using FolderOpener = std::function<bool(const QUrl&)>;
    static FolderOpener s_folderOpener;

    // The licence folder beside the executable: appDir + "/Open Source Software Licenses/".
    static QString licenseFolderPath(const QString& appDir);
    // Opens the folder at path with s_folderOpener; a folder that is not there, or that
    // the system does not open, is reported to the user in a message box.
    void openLicenseFolder(const QString& path);

    // The licence button's text and tool tip: text cut with an ellipsis at the right to
    // maxWidth pixels in font; the tool tip is the whole text when it was cut, else empty.
    struct ElidedText
    {
        QString text;
        QString toolTip;
    };
    static ElidedText elideLicenseText(const QString& text, const QFont& font, int maxWidth);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private slots:
    void openLicense();

private:
    void buildTitleAndClose();
    void buildInfoArea();
    void buildOkButton();
    void applyStyle();

    bool m_bDragging = false;
    QPoint m_pressPos;
    QPushButton* m_pLicenseBtn = nullptr;
};

#pragma once

#include <QDialog>
#include <QPoint>
#include <QString>
#include <QUrl>

#include <functional>

class QFontMetrics;
class QLabel;
class QPushButton;
class QWidget;

// Shows one local picture in a frameless, movable dialog: a title bar with the file name
// and a close button, the picture scaled to fit 720 by 560, and a translucent bottom bar
// with the full path and a button that opens the picture's folder. A picture that cannot
// be loaded leaves the title bar and a short message in place of the picture. It opens
// centred on the main window, with a 1-pixel border in the skin's colours.
class ImageDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ImageDialog(const QString& filePath, QWidget* parent = nullptr);

    // Opens a local folder URL; the desktop's default handler unless replaced.
    using FolderOpener = std::function<bool(const QUrl&)>;
    static void setFolderOpener(FolderOpener opener);

    // The size a picture of the given size is shown at: fitted within 720 by 560,
    // keeping its aspect ratio (small pictures are enlarged).
    static QSize shownSize(const QSize& pictureSize);
    // The path as the bottom bar shows it: elided at the right to 640 pixels.
    static QString shownPath(const QString& filePath, const QFontMetrics& metrics);

    static constexpr int kMaxPictureWidth = 720;
    static constexpr int kMaxPictureHeight = 560;
    static constexpr int kPathWidth = 640;
    static constexpr const char* kImageLabelName = "imageLabel";
    static constexpr const char* kTitleLabelName = "imageTitleLabel";
    static constexpr const char* kPathLabelName = "imagePathLabel";
    static constexpr const char* kCloseButtonName = "imageCloseBtn";
    static constexpr const char* kOpenButtonName = "imageOpenBtn";

protected:
    void showEvent(QShowEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private slots:
    void openPath();

private:
    static FolderOpener& folderOpener();

    QWidget* buildTopBar();
    QWidget* buildBottomBar();
    void showPicture(const QPixmap& picture);
    void showLoadFailure(QWidget* topBar);

    QLabel* m_pImageLabel = nullptr;
    QLabel* m_pTitleLabel = nullptr;
    QLabel* m_pPathLabel = nullptr;
    QPushButton* m_pCloseBtn = nullptr;
    QPushButton* m_pOpenBtn = nullptr;
    QPoint m_dragOffset;
    QString m_filePath;
    bool m_bPlaced = false;
};

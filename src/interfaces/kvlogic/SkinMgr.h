#pragma once

#include "KvLogicGlobal.h"

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>

// The client's look: one dark palette with a red accent, the global style sheet and the
// skin images. Every operation is static, so SkinMgr::x() and kvSkinMgr()->x() are the
// same call. Colour getters return style-sheet colour texts ("#RRGGBB"), which QColor
// also understands.
//
// Skin folder: "<applicationDirPath>/skin/client/" when it exists, else the installed
// "<prefix>/share/kvclient/skin/client/" (looked up beside the executable first, then at
// the configured install prefix).
class KVLOGIC_EXPORT SkinMgr
{
public:
    static SkinMgr* instance();

    // Surfaces, darkest first.
    static QString mainBackgroundColor(); // window background behind the pages
    static QString themeSecondColor();    // title bar, bottom bar, menus' bar
    static QString themeColor();          // panels, menus
    static QString themeThirdColor();     // frames, players, viewer backgrounds
    static QString webPageSolid();        // behind web pages before they paint
    static QString listHover();           // hovered / selected list and menu items
    static QString dlgBackgroundColor();
    static QString dlgBorderColor();
    static QString lineEditColor();
    static QString loginLineEditColor();
    static QString loadProgressBar(); // bottom band of the loading window
    static QString loadingColor();    // filled part of the loading bar

    // Texts.
    static QString oneLevelTextColor();
    static QString secondLevelTextColor();
    static QString thirdLevelTextColor();

    // Buttons and the red accent.
    static QString btnColor();
    static QString btnTextColor();
    static QString modifyRedColor();
    static QString hoverRedColor();
    static QString alarmRedColor();
    static QString defaultRedColor();
    static QString p2pRedColor();
    static QString setPasswordStepColor();

    // Gauges and bars.
    static QString cpuRedColor();
    static QString cpuRoundedProgressColor();
    static QString pssawordStrengthColor(); // an empty password strength bar

    // The colour of a getter by its name ("themeColor"); empty for an unknown name.
    static QString color(const QString& getterName);
    // Names of every colour getter.
    static QStringList colorNames();

    // Reads "skin/client/default/qss/global.qss", replaces every "@getterName@" with that
    // colour and patches the image paths. False (qss untouched) when there is no sheet.
    static bool getQss(QString& qss);
    // Replaces "@getterName@" tokens of a sheet with the palette's colours.
    static QString fillColors(const QString& sheet);

    // Turns "./skin/client/" into the absolute skin folder, whatever the working directory.
    static QString patchSkinPaths(const QString& text);
    // The absolute skin folder, ending with "/".
    static QString skinRoot();

    // The image file at path for a screen of the given pixel ratio (0: the highest ratio of
    // the application's screens): above 1, "<name>@2x.png" beside it when there is one,
    // carrying a device pixel ratio of 2 so that it takes the place of the plain image at
    // the same logical size; otherwise the file itself. A null pixmap when neither loads.
    static QPixmap loadPixmap(const QString& path, qreal ratio = 0);
    // An image of the skin: "<skin>/default/<module>/<name>" (else ".../custom/..."), loaded
    // as loadPixmap does. When size is valid the pixmap is scaled to it (logical pixels)
    // keeping its aspect ratio; otherwise a positive width and/or height scales it (a side
    // given as -1 keeps the ratio). A null pixmap when the image does not exist.
    static QPixmap getPixmap(const QString& module, const QString& name, const QSize& size = QSize(),
                             int width = -1, int height = -1, qreal ratio = 0);
    static QIcon getIcon(const QString& module, const QString& name);

private:
    SkinMgr() = default;
};

KVLOGIC_EXPORT SkinMgr* kvSkinMgr();

/*
 * Supplies the colours, style sheet and images of the client skin. Colours come from one fixed
 * table, through a getter for each or by name at run time; getQss fills them into the sheet and
 * then points its paths at the real skin folder. Images are searched for in the skin folder,
 * loaded for the screen's pixel ratio, scaled and kept in Qt's application-wide pixmap cache. That
 * cache and QPixmap belong to the GUI thread, so the image functions must be called there.
 */
#include "SkinMgr.h"

#include "platform/kvlogic/DataLocation.h"
#include "platform/kvlogic/KvLogicLogging.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmapCache>
#include <QRegularExpression>

#include <array>

namespace {

// The name serves both as getter name and as the word between the @ signs in the style sheet, so
// renaming an entry means changing all of them.
struct PaletteEntry
{
    const char* name;
    const char* value;
};

// One dark palette with a red accent. Surfaces go from the darkest window background up
// to the lighter dialog and edit fields; texts from bright to muted.
constexpr std::array<PaletteEntry, 26> kPalette = {{
    {"mainBackgroundColor", "#121316"},
    {"themeSecondColor", "#17191D"},
    {"themeColor", "#1F2126"},
    {"themeThirdColor", "#2A2D33"},
    {"webPageSolid", "#1A1C20"},
    {"listHover", "#33363D"},
    {"dlgBackgroundColor", "#24262B"},
    {"dlgBorderColor", "#3A3D44"},
    {"lineEditColor", "#2E3137"},
    {"loginLineEditColor", "#2B2E34"},
    {"loadProgressBar", "#1A1C20"},
    {"loadingColor", "#E5383B"},
    {"oneLevelTextColor", "#F2F3F5"},
    {"secondLevelTextColor", "#A8ABB2"},
    {"thirdLevelTextColor", "#6C7079"},
    {"btnColor", "#D93A3F"},
    {"btnTextColor", "#FFFFFF"},
    {"modifyRedColor", "#D93A3F"},
    {"hoverRedColor", "#F0555A"},
    {"alarmRedColor", "#FF4D4F"},
    {"defaultRedColor", "#E5484D"},
    {"p2pRedColor", "#D93A3F"},
    {"setPasswordStepColor", "#D93A3F"},
    {"cpuRedColor", "#FF4D4F"},
    {"cpuRoundedProgressColor", "#3A3D44"},
    {"pssawordStrengthColor", "#3A3D44"},
}};

// An unknown name gives an empty string, by which fillColors recognises a token it cannot fill.
QString paletteValue(const char* name)
{
    for (const PaletteEntry& entry : kPalette) {
        if (qstrcmp(entry.name, name) == 0)
            return QString::fromLatin1(entry.value);
    }
    return QString();
}

QString skinFile(const QString& module, const QString& name)
{
    // Module and name come from code, but never let them leave the skin folder.
    if (module.contains(QLatin1String("..")) || name.contains(QLatin1String("..")))
        return QString();
    const QString root = SkinMgr::skinRoot();
    // The order decides: a file in "default" hides one of the same module and name in "custom".
    // With neither, the result is empty.
    for (const char* variant : {"default/", "custom/"}) {
        const QString path = root + QLatin1String(variant) + module + QLatin1Char('/') + name;
        if (QFileInfo::exists(path))
            return path;
    }
    return QString();
}

} // namespace

SkinMgr* SkinMgr::instance()
{
    // Built on the first call and kept until the program ends; callers must not delete it.
    static SkinMgr mgr;
    return &mgr;
}

SkinMgr* kvSkinMgr()
{
    return SkinMgr::instance();
}

// The getter's name becomes the table key as text: btnColor() returns paletteValue("btnColor"),
// which is "#D93A3F". A getter without a table entry still compiles but returns an empty string.
#define KV_SKIN_COLOR(getter)                                                                                \
    QString SkinMgr::getter()                                                                                \
    {                                                                                                        \
        return paletteValue(#getter);                                                                        \
    }

KV_SKIN_COLOR(mainBackgroundColor)
KV_SKIN_COLOR(themeSecondColor)
KV_SKIN_COLOR(themeColor)
KV_SKIN_COLOR(themeThirdColor)
KV_SKIN_COLOR(webPageSolid)
KV_SKIN_COLOR(listHover)
KV_SKIN_COLOR(dlgBackgroundColor)
KV_SKIN_COLOR(dlgBorderColor)
KV_SKIN_COLOR(lineEditColor)
KV_SKIN_COLOR(loginLineEditColor)
KV_SKIN_COLOR(loadProgressBar)
KV_SKIN_COLOR(loadingColor)
KV_SKIN_COLOR(oneLevelTextColor)
KV_SKIN_COLOR(secondLevelTextColor)
KV_SKIN_COLOR(thirdLevelTextColor)
KV_SKIN_COLOR(btnColor)
KV_SKIN_COLOR(btnTextColor)
KV_SKIN_COLOR(modifyRedColor)
KV_SKIN_COLOR(hoverRedColor)
KV_SKIN_COLOR(alarmRedColor)
KV_SKIN_COLOR(defaultRedColor)
KV_SKIN_COLOR(p2pRedColor)
KV_SKIN_COLOR(setPasswordStepColor)
KV_SKIN_COLOR(cpuRedColor)
KV_SKIN_COLOR(cpuRoundedProgressColor)
KV_SKIN_COLOR(pssawordStrengthColor)

#undef KV_SKIN_COLOR

QString SkinMgr::color(const QString& getterName)
{
    // The temporary Latin-1 bytes live until the end of this statement, long enough for the
    // lookup.
    return paletteValue(getterName.toLatin1().constData());
}

QStringList SkinMgr::colorNames()
{
    QStringList names;
    for (const PaletteEntry& entry : kPalette)
        names << QString::fromLatin1(entry.name);
    return names;
}

// Replaces tokens in one pass, so inserted values are not searched again: "color:@btnColor@;"
// becomes "color:#D93A3F;".
QString SkinMgr::fillColors(const QString& sheet)
{
    static const QRegularExpression token(QStringLiteral("@([A-Za-z][A-Za-z0-9]*)@"));
    QString out;
    out.reserve(sheet.size());
    qsizetype last = 0;
    for (auto it = token.globalMatch(sheet); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString value = color(match.captured(1));
        // Copies the text between the previous token and this one. In "color:@btnColor@;" the
        // match starts at 6, so "color:" is copied, and last then moves to 16.
        out += QStringView(sheet).mid(last, match.capturedStart() - last);
        if (value.isEmpty()) {
            qCWarning(lcKvLogic) << "style sheet names an unknown colour" << match.captured(1);
            out += match.captured(0);
        } else {
            out += value;
        }
        last = match.capturedEnd();
    }
    // The rest after the last token; without any token last is still 0 and the whole sheet is
    // copied.
    out += QStringView(sheet).mid(last);
    return out;
}

// The caller's string is written only on success. A sheet that cannot be opened, or that holds
// nothing but comments and blanks, gives false.
bool SkinMgr::getQss(QString& qss)
{
    QFile file(skinRoot() + QStringLiteral("default/qss/global.qss"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // Comments go first: they may mention tokens and paths that are not meant literally.
    static const QRegularExpression comment(QStringLiteral("/\\*.*?\\*/"),
                                            QRegularExpression::DotMatchesEverythingOption);
    const QString sheet = QString::fromUtf8(file.readAll()).remove(comment);
    if (sheet.trimmed().isEmpty())
        return false;
    qss = patchSkinPaths(fillColors(sheet));
    return true;
}

QString SkinMgr::skinRoot()
{
    // The closing slash is part of the result; callers append relative paths directly.
    return kvFindDataDir(QStringLiteral("skin/client")) + QLatin1Char('/');
}

QString SkinMgr::patchSkinPaths(const QString& text)
{
    QString out = text;
    return out.replace(QLatin1String("./skin/client/"), skinRoot());
}

QPixmap SkinMgr::loadPixmap(const QString& path, qreal ratio)
{
    // Zero or less asks for the application's own ratio, or 1.0 while no application object
    // exists.
    if (ratio <= 0)
        ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap;
    if (ratio > 1.0 && path.endsWith(QLatin1String(".png"))) {
        const QString doubled = path.chopped(4) + QStringLiteral("@2x.png");
        if (QFileInfo::exists(doubled) && pixmap.load(doubled)) {
            pixmap.setDevicePixelRatio(2.0);
            return pixmap;
        }
    }
    pixmap.load(path);
    return pixmap;
}

QPixmap SkinMgr::getPixmap(const QString& module, const QString& name, const QSize& size, int width,
                           int height, qreal ratio)
{
    const QString path = skinFile(module, name);
    if (path.isEmpty()) {
        qCWarning(lcKvLogic) << "skin image missing:" << module << name;
        return QPixmap();
    }
    if (ratio <= 0)
        ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // The key holds all that shapes the result. The ratio counts only as 1 or 2, because
    // loadPixmap merely chooses between two files.
    const QString key = QStringLiteral("%1|%2x%3|%4x%5|%6")
                            .arg(path)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(width)
                            .arg(height)
                            .arg(ratio > 1.0 ? 2 : 1);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    pixmap = loadPixmap(path, ratio);
    // A failed load is not cached, so the next call tries the file again.
    if (pixmap.isNull())
        return QPixmap();
    // Sizes are logical: scale to them in the image's own pixels and keep its ratio.
    const qreal dpr = pixmap.devicePixelRatio();
    // A usable size wins over width and height. For a 100x50 image at ratio 1, size 40x40 gives
    // 40x20, width and height of 40 give a distorted 40x40, and width 40 alone gives 40x20.
    if (size.isValid() && !size.isEmpty()) {
        pixmap = pixmap.scaled(size * dpr, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    } else if (width > 0 && height > 0) {
        pixmap = pixmap.scaled(qRound(width * dpr), qRound(height * dpr), Qt::IgnoreAspectRatio,
                               Qt::SmoothTransformation);
    } else if (width > 0) {
        pixmap = pixmap.scaledToWidth(qRound(width * dpr), Qt::SmoothTransformation);
    } else if (height > 0) {
        pixmap = pixmap.scaledToHeight(qRound(height * dpr), Qt::SmoothTransformation);
    }
    pixmap.setDevicePixelRatio(dpr);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QIcon SkinMgr::getIcon(const QString& module, const QString& name)
{
    const QString path = skinFile(module, name);
    if (path.isEmpty()) {
        qCWarning(lcKvLogic) << "skin icon missing:" << module << name;
        return QIcon();
    }
    return QIcon(path);
}

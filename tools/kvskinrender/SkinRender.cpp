/*
 * Turns SVG text into an image in two stages: the text is edited first, then QSvgRenderer draws
 * the result. render() settles the drawn size and hands it to prepareSource(), which fills in the
 * colour and stroke width, then centres the artwork on a transparent canvas. Root attributes are
 * read by pattern matching on the opening tag, without an XML parser. contactSheet() is
 * independent of that path and lays finished image files out on a grid. Nothing is kept between
 * calls.
 */
#include "SkinRender.h"

#include <QFileInfo>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

#include <cmath>

namespace {

const char* const kFallbackColor = "#E6E6E6";
const char* const kSheetBackground = "#1B1D22";

// Cuts from "<svg" to the next '>', so that attributes of inner elements cannot match in
// rootAttribute(). Empty when either end is missing.
QByteArray rootElement(const QByteArray& svg)
{
    const int start = svg.indexOf("<svg");
    if (start < 0)
        return {};
    const int end = svg.indexOf('>', start);
    return end < 0 ? QByteArray() : svg.mid(start, end - start + 1);
}

QString rootAttribute(const QByteArray& svg, const QString& name)
{
    const QRegularExpression re(QStringLiteral("\\s%1\\s*=\\s*\"([^\"]*)\"").arg(name));
    const QRegularExpressionMatch m = re.match(QString::fromUtf8(rootElement(svg)));
    return m.hasMatch() ? m.captured(1) : QString();
}

QString formatNumber(double value)
{
    return QString::number(value, 'f', 4);
}

} // namespace

namespace SkinRender {

// "20x16" gives 20 by 16 and "20" gives 20 by 20. *size is written only on success.
bool parseSize(const QString& text, QSize* size)
{
    static const QRegularExpression re(QStringLiteral("^(\\d+)(?:x(\\d+))?$"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch())
        return false;
    // toInt() returns 0 for a number too large for int, so the check below rejects that too.
    const int w = m.captured(1).toInt();
    const int h = m.captured(2).isEmpty() ? w : m.captured(2).toInt();
    if (w <= 0 || h <= 0)
        return false;
    *size = QSize(w, h);
    return true;
}

QSizeF viewBoxSize(const QByteArray& svg)
{
    const QStringList box = rootAttribute(svg, QStringLiteral("viewBox"))
                                .split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts);
    // "0 0 24 24" gives 24 by 24. Without four parts, the root's width and height are used, where
    // a value with a unit such as "24px" reads as 0.
    if (box.size() == 4)
        return QSizeF(box.at(2).toDouble(), box.at(3).toDouble());
    return QSizeF(rootAttribute(svg, QStringLiteral("width")).toDouble(),
                  rootAttribute(svg, QStringLiteral("height")).toDouble());
}

QByteArray prepareSource(const QByteArray& svg, const SkinRenderOptions& options, const QSize& drawnSize)
{
    QByteArray out = svg;
    QString color = options.color;
    if (color.isEmpty())
        color = rootAttribute(svg, QStringLiteral("color"));
    if (color.isEmpty())
        color = QString::fromLatin1(kFallbackColor);
    out.replace("currentColor", color.toUtf8());

    const QSizeF box = viewBoxSize(svg);
    if (options.strokePx > 0 && box.width() > 0 && drawnSize.width() > 0) {
        // Converts output pixels to viewBox units: 1.5 pixels on a 24-wide viewBox drawn 16 wide
        // is 1.5 * 24 / 16 = 2.25. drawnSize excludes the scale factor, so an @2x image keeps the
        // same proportions.
        const double units = options.strokePx * box.width() / drawnSize.width();
        out.replace("stroke-width=\"2\"", "stroke-width=\"" + formatNumber(units).toUtf8() + "\"");
    }
    return out;
}

QImage render(const QByteArray& svg, const SkinRenderOptions& options, QString* error)
{
    // The drawn size decides the stroke width, so it is known before the source is filled in.
    QSize drawn = options.size;
    if (drawn.isEmpty()) {
        const QSizeF own(rootAttribute(svg, QStringLiteral("width")).toDouble(),
                         rootAttribute(svg, QStringLiteral("height")).toDouble());
        // One missing side makes the root's own size empty, and then the viewBox decides.
        drawn = own.isEmpty() ? viewBoxSize(svg).toSize() : own.toSize();
    }
    if (drawn.isEmpty()) {
        *error = QStringLiteral("the source gives no size; pass --size");
        return {};
    }
    QSvgRenderer renderer(prepareSource(svg, options, drawn));
    if (!renderer.isValid()) {
        *error = QStringLiteral("the source is not a valid SVG image");
        return {};
    }
    const int scale = qMax(1, options.scale);
    // Both sizes are multiplied by scale. Size 16 on canvas 22 at scale 2 gives 32 on 44, an
    // offset of 6 on each side; artwork larger than the canvas gets a negative offset and is
    // cropped evenly.
    const QSize canvas = (options.canvas.isEmpty() ? drawn : options.canvas) * scale;
    drawn *= scale;

    QImage image(canvas, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so it has to be cleared before drawing.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF target((canvas.width() - drawn.width()) / 2.0, (canvas.height() - drawn.height()) / 2.0,
                        drawn.width(), drawn.height());
    renderer.render(&painter, target);
    painter.end();
    return image;
}

bool hasVisiblePixel(const QImage& image)
{
    // Gives one 32-bit QRgb per pixel, as the scan line cast below requires. A null image has no
    // rows and yields false.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) != 0)
                return true;
        }
    }
    return false;
}

QImage contactSheet(const QStringList& files, int cell)
{
    const int labelHeight = 28;
    // A near-square grid of 1 to 8 columns: 10 files give 4 columns and 3 rows. An empty list
    // still gives one blank cell.
    const int columns = qMax(1, qMin(8, int(std::ceil(std::sqrt(double(files.size()))))));
    const int rows = qMax(1, int((files.size() + columns - 1) / columns));
    QImage sheet(columns * cell, rows * (cell + labelHeight), QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(QString::fromLatin1(kSheetBackground)));
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    for (int i = 0; i < files.size(); ++i) {
        const QRect box((i % columns) * cell, (i / columns) * (cell + labelHeight), cell, cell + labelHeight);
        painter.setPen(QColor(60, 64, 72));
        // drawRect() with a one-pixel pen extends one pixel past the rectangle's size, hence the
        // adjustment.
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        QImage image(files.at(i));
        // An unreadable file still gets its frame and name, so the gap shows on the sheet.
        if (!image.isNull()) {
            const QSize room(cell - 8, cell - 8);
            // Large images are shrunk to leave a 4-pixel margin; smaller ones keep their real
            // pixels.
            if (image.width() > room.width() || image.height() > room.height())
                image = image.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            painter.drawImage(box.x() + (cell - image.width()) / 2, box.y() + (cell - image.height()) / 2,
                              image);
        }
        painter.setPen(QColor(200, 200, 200));
        const QRect label(box.x() + 2, box.y() + cell, cell - 4, labelHeight);
        painter.drawText(label, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWrapAnywhere,
                         QFileInfo(files.at(i)).completeBaseName());
    }
    return sheet;
}

} // namespace SkinRender

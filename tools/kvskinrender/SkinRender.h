#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

// How one SVG source becomes one PNG.
struct SkinRenderOptions
{
    QSize size;          // drawn size of the artwork; empty: the SVG's own width and height
    QSize canvas;        // size of the PNG, the artwork centred on it; empty: same as size
    QString color;       // replaces "currentColor"; empty: the root element's color attribute
    double strokePx = 0; // when > 0, every stroke-width="2" becomes this many output pixels
    int scale = 1;       // 2 renders an @2x image
};

namespace SkinRender {

// "20x20" or "20" (square). False for anything else or a non-positive side.
bool parseSize(const QString& text, QSize* size);

// The source with its colour and stroke placeholders filled for the given output size.
QByteArray prepareSource(const QByteArray& svg, const SkinRenderOptions& options, const QSize& drawnSize);

// Width and height of the root viewBox, or of width/height when it has none.
QSizeF viewBoxSize(const QByteArray& svg);

// Renders onto a transparent image. A null image and *error set when the source does not parse.
QImage render(const QByteArray& svg, const SkinRenderOptions& options, QString* error);

// True when at least one pixel is not fully transparent.
bool hasVisiblePixel(const QImage& image);

// A grid of the given PNG files on the dark theme background, each with its file name,
// to look the whole set over at once.
QImage contactSheet(const QStringList& files, int cell);

} // namespace SkinRender

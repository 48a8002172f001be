#pragma once

#include <QPointF>
#include <QString>

class QPainter;

// Text drawn as blocks of a 5 x 7 pixel font, with QPainter rectangles only: the service
// runs without a GUI application, so it has no fonts. Printable ASCII is drawn as such;
// any other character (a control character, a letter outside ASCII) as a hollow box, so
// that the text keeps its length.
namespace PixelFont {

// The width and height of one character cell (with its spacing) at the given scale.
int advance(int scale);
int lineHeight(int scale);

// Draws text with its top left corner at `at`, in the painter's brush; a text wider than
// maxWidth (when > 0) is cut and ends in "...". Returns the width drawn.
int draw(QPainter& painter, const QPointF& at, const QString& text, int scale, int maxWidth = 0);

} // namespace PixelFont

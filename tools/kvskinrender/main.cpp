// kvskinrender: turns one SVG source of the skin into a PNG, or lays PNGs out on a sheet.
//
//   kvskinrender [--size WxH] [--canvas WxH] [--color C] [--stroke PX] [--scale N] in.svg out.png
//   kvskinrender --sheet out.png [--cell PX] image.png...
//
// Fails (exit 1) on a source that does not parse and on an image with no visible pixel,
// so a broken drawing stops the build instead of shipping an empty icon.

#include "SkinRender.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Returns the exit code, so callers can report and leave with a single return statement.
int fail(const QString& message)
{
    std::fprintf(stderr, "kvskinrender: %s\n", qPrintable(message));
    return 1;
}

// QSaveFile writes to a temporary file and replaces the target on commit(). A failed encode or
// write therefore leaves an earlier output untouched.
bool saveImage(const QImage& image, const QString& path, QString* error)
{
    // The result is not checked here: if the folder is still missing, open() fails and reports it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    // The order matters: commit() runs only after the image was encoded in full, and without it
    // the temporary file is discarded.
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
        *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    return true;
}

int runSheet(const QCommandLineParser& parser)
{
    // Stays false when --cell is absent, which is why the check below asks isSet() again before
    // looking at it.
    bool ok = false;
    const int cell =
        parser.isSet(QStringLiteral("cell")) ? parser.value(QStringLiteral("cell")).toInt(&ok) : 96;
    // contactSheet() takes 8 pixels off the cell for margins, so the minimum of 16 leaves 8 for
    // the picture.
    if (parser.isSet(QStringLiteral("cell")) && (!ok || cell < 16))
        return fail(QStringLiteral("--cell wants a number of pixels of at least 16"));
    if (parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("--sheet wants at least one image"));
    QString error;
    if (!saveImage(SkinRender::contactSheet(parser.positionalArguments(), cell),
                   parser.value(QStringLiteral("sheet")), &error))
        return fail(error);
    return 0;
}

// Options are checked before the source is opened, and the output is written last, so a bad
// argument or a failed render leaves the output path untouched.
int runRender(const QCommandLineParser& parser)
{
    const QStringList args = parser.positionalArguments();
    if (args.size() != 2)
        return fail(QStringLiteral("wants one SVG source and one PNG output"));
    // Options not given on the command line keep the struct's defaults, which render() reads as
    // "take it from the source".
    SkinRenderOptions options;
    if (parser.isSet(QStringLiteral("size")) &&
        !SkinRender::parseSize(parser.value(QStringLiteral("size")), &options.size))
        return fail(QStringLiteral("bad --size %1").arg(parser.value(QStringLiteral("size"))));
    if (parser.isSet(QStringLiteral("canvas")) &&
        !SkinRender::parseSize(parser.value(QStringLiteral("canvas")), &options.canvas))
        return fail(QStringLiteral("bad --canvas %1").arg(parser.value(QStringLiteral("canvas"))));
    // An absent --color gives an empty string, which makes prepareSource() use the root's color
    // attribute or the fallback.
    options.color = parser.value(QStringLiteral("color"));
    // Starts true so that absent options pass. Both numeric options share it, which works because
    // a failed --stroke returns before --scale is parsed.
    bool ok = true;
    if (parser.isSet(QStringLiteral("stroke")))
        options.strokePx = parser.value(QStringLiteral("stroke")).toDouble(&ok);
    // Zero is accepted and leaves the source's stroke widths as they are.
    if (!ok || options.strokePx < 0)
        return fail(QStringLiteral("bad --stroke"));
    if (parser.isSet(QStringLiteral("scale")))
        options.scale = parser.value(QStringLiteral("scale")).toInt(&ok);
    if (!ok || options.scale < 1 || options.scale > 4)
        return fail(QStringLiteral("bad --scale"));

    QFile source(args.at(0));
    if (!source.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1").arg(args.at(0)));
    QString error;
    const QImage image = SkinRender::render(source.readAll(), options, &error);
    // Has to come before the pixel test: a null image has no visible pixel either, and would be
    // reported as transparent instead of with the parse error.
    if (image.isNull())
        return fail(QStringLiteral("%1: %2").arg(args.at(0), error));
    // A drawing can parse and still paint nothing, for example when its shapes lie outside the
    // viewBox, so validity alone is not enough.
    if (!SkinRender::hasVisiblePixel(image))
        return fail(QStringLiteral("%1: renders fully transparent").arg(args.at(0)));
    if (!saveImage(image, args.at(1), &error))
        return fail(error);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Build machines often have no session: give the platform plugin a private runtime
    // folder instead of a warning per rendered image.
    QTemporaryDir runtimeDir;
    // Must happen before QGuiApplication is constructed, since its constructor loads the platform
    // plugin that reads the variable. A value already set is respected. runtimeDir is declared
    // before app and so is destroyed after it, which keeps the folder in place while the plugin
    // runs.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtimeDir.isValid())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir.path()));
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Renders skin SVG sources to PNG images."));
    parser.addHelpOption();
    // A third string names the option's value and makes the option take one. The option names must
    // match the strings that runSheet() and runRender() query.
    parser.addOptions({
        {QStringLiteral("size"), QStringLiteral("Drawn size, WxH or N."), QStringLiteral("size")},
        {QStringLiteral("canvas"), QStringLiteral("Image size, artwork centred, WxH or N."),
         QStringLiteral("size")},
        {QStringLiteral("color"), QStringLiteral("Colour for currentColor."), QStringLiteral("color")},
        {QStringLiteral("stroke"), QStringLiteral("Stroke width in output pixels."), QStringLiteral("px")},
        {QStringLiteral("scale"), QStringLiteral("Pixel ratio (2 for @2x)."), QStringLiteral("n")},
        {QStringLiteral("sheet"), QStringLiteral("Write a contact sheet of the given PNGs."),
         QStringLiteral("file")},
        {QStringLiteral("cell"), QStringLiteral("Sheet cell size in pixels."), QStringLiteral("px")},
    });
    // Handles --help and unknown options by itself, ending the process there, so the code below
    // sees recognised options.
    parser.process(app);
    // --sheet selects the mode: its value is the output and the positional arguments are inputs,
    // while a render takes the input and output as positionals.
    return parser.isSet(QStringLiteral("sheet")) ? runSheet(parser) : runRender(parser);
}

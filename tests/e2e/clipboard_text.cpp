// e2e-clipboard: the end-to-end run reads what the program copied (a message box's text, a field,
// a grid cell) through the X clipboard, the way any other program on the desktop would.
//   e2e-clipboard          prints the clipboard's text (UTF-8), nothing when it holds none
//   e2e-clipboard --clear  takes the clipboard and lets it go, so it holds nothing
#include <QClipboard>
#include <QGuiApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (app.arguments().contains(QStringLiteral("--clear"))) {
        // Owning the clipboard for a moment and then ending leaves it without an owner.
        clipboard->setText(QStringLiteral(" "));
        QGuiApplication::processEvents();
        return 0;
    }
    const QByteArray text = clipboard->text().toUtf8();
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
    return 0;
}

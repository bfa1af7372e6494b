// Puts plain text, HTML and a PNG picture on the X clipboard, says "owned", and on the line
// "copy" runs the application's synthetic copy of the focused window's selection, then prints
// "copied:" and the text (or "copied-none"). Ends when standard input closes.
#include "desktop/Clipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    auto* data = new QMimeData;
    for (int i = 1; i + 1 < args.size(); i += 2)
        data->setData(args[i], QByteArray::fromHex(args[i + 1].toLatin1()));
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    std::puts("owned");
    std::fflush(stdout);

    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[64];
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, got);
        if (!pending.contains("copy\n"))
            return;
        pending.clear();
        QCoro::connect(Clipboard::copySelectionFromFrontApp(), &app, [](const std::optional<QString>& text) {
            if (text)
                std::printf("copied:%s\n", text->toUtf8().constData());
            else
                std::puts("copied-none");
            std::fflush(stdout);
        });
    });
    return QApplication::exec();
}

// A text field holding its first argument, all selected and focused; says "ready" once it has
// the keyboard focus, so a test can send it keys. With "--cursor" before the text, nothing is
// selected: the cursor stands at the end. On the line "text" it prints "text:" and what the
// field holds. Ends when standard input closes.
#include "StdinRequests.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const bool cursorOnly = QApplication::arguments().value(1) == QStringLiteral("--cursor");
    QLineEdit field(QApplication::arguments().value(cursorOnly ? 2 : 1));
    field.setWindowTitle(QStringLiteral("kivo test text window"));
    field.resize(400, 40);
    field.show();
    field.activateWindow();
    field.setFocus();
    if (!cursorOnly)
        field.selectAll();

    bool told = false;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &field, [&] {
        if (told)
            return;
        if (!field.isActiveWindow()) {
            field.activateWindow();
            return;
        }
        if (cursorOnly) {
            field.deselect();
            field.end(false);
        } else {
            field.selectAll();
            // What selecting with the mouse does in any X program: the selection becomes PRIMARY.
            QGuiApplication::clipboard()->setText(field.selectedText(), QClipboard::Selection);
        }
        told = true;
        std::puts("ready");
        std::fflush(stdout);
    });
    look.start(20);

    const StdinRequests requests("text", [&] {
        std::printf("text:%s\n", field.text().toUtf8().constData());
        std::fflush(stdout);
    });
    return QApplication::exec();
}

// A multi-line text box holding its first argument with the word given second selected, focused
// in an active window; says "ready" once it is. On the line "text" it prints "text:" and what the
// box holds. Ends when standard input closes. The accessibility tests read and write its
// selection through the accessibility bus.
#include "StdinRequests.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString text = QApplication::arguments().value(1);
    const QString word = QApplication::arguments().value(2);
    QPlainTextEdit box(text);
    box.setWindowTitle(QStringLiteral("kivo test plain text window"));
    box.resize(500, 200);
    box.show();
    box.activateWindow();
    box.setFocus();

    bool told = false;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &box, [&] {
        if (told)
            return;
        if (!box.isActiveWindow() || !box.hasFocus()) {
            box.activateWindow();
            box.setFocus();
            return;
        }
        QTextCursor cursor = box.textCursor();
        cursor.setPosition(int(text.indexOf(word)));
        cursor.setPosition(int(text.indexOf(word) + word.size()), QTextCursor::KeepAnchor);
        box.setTextCursor(cursor);
        told = true;
        std::puts("ready");
        std::fflush(stdout);
    });
    look.start(20);

    const StdinRequests requests("text", [&] {
        std::printf("text:%s\n", box.toPlainText().toUtf8().constData());
        std::fflush(stdout);
    });
    return QApplication::exec();
}

#include "widgets/QuitKey.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

void QuitKey::give(QWidget* window)
{
    auto* key = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), window);
    // The application takes a quit asked of it as a quit request of the person, and asks first.
    QObject::connect(key, &QShortcut::activated, qApp, &QCoreApplication::quit);
}

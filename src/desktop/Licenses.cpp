#include "desktop/Licenses.h"

#include "core/AppPaths.h"

#include <QFile>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace {

constexpr QSize windowSize(700, 620);
constexpr QSize minimumSize(420, 320);

std::optional<QString> noticesPath()
{
    const auto resources = AppPaths::mainBundle().resourcesDir();
    if (!resources)
        return std::nullopt;
    const QString path = *resources + u"/THIRD_PARTY_NOTICES"_s;
    if (!QFile::exists(path))
        return std::nullopt;
    return path;
}

} // namespace

bool Licenses::isAvailable()
{
    return noticesPath().has_value();
}

Licenses& Licenses::shared()
{
    static Licenses instance;
    return instance;
}

void Licenses::show(const std::optional<QString>& text)
{
    if (!m_window) {
        QString body;
        if (text) {
            body = *text;
        } else if (const auto path = noticesPath()) {
            QFile file(*path);
            if (file.open(QIODevice::ReadOnly))
                body = QString::fromUtf8(file.readAll());
        }
        auto* view = new QPlainTextEdit;
        view->setObjectName(u"licenses"_s);
        view->setReadOnly(true);
        view->setPlainText(body);
        view->setAttribute(Qt::WA_DeleteOnClose);
        view->setMinimumSize(minimumSize);
        view->resize(windowSize);
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame(QPoint(), windowSize);
            frame.moveCenter(screen->availableGeometry().center());
            view->move(frame.topLeft());
        }
        m_window = view;
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

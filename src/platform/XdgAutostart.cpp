/*
 * Builds, stores and inspects the desktop entry that starts a program at login. entryPath and
 * entryText supply the place and content that write takes, while remove and enabled work on the
 * same path. Text passes through one of two escaping routes: Exec gets argument quoting plus value
 * escaping, the other values only the latter.
 */
#include "platform/XdgAutostart.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

// One argument of an Exec line: quoted, with the reserved characters escaped inside the quotes.
QString quotedArgument(const QString& argument)
{
    QString out = u"\""_s;
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            out += u'\\';
        out += c;
    }
    return out + u'"';
}

// A string value of the entry: backslash and line ends escaped; "%" doubled as the Exec key asks.
QString execValue(const QString& program)
{
    // Quoting comes first, then its backslashes are escaped again: /opt/a$b becomes "/opt/a\$b"
    // and then "/opt/a\\$b". One backslash in the path thus ends up as four.
    QString out;
    for (const QChar c : quotedArgument(program)) {
        if (c == u'\\')
            out += u"\\\\"_s;
        else if (c == u'%')
            out += u"%%"_s;
        else
            out += c;
    }
    return out;
}

QString plainValue(const QString& text)
{
    QString out = text;
    // The backslash must be replaced first, or those added for line ends and tabs would be
    // doubled.
    out.replace(u'\\', u"\\\\"_s).replace(u'\n', u"\\n"_s).replace(u'\r', u"\\r"_s).replace(u'\t', u"\\t"_s);
    return out;
}

} // namespace

QString XdgAutostart::entryPath(const QString& id)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/autostart/"_s + id
        + u".desktop"_s;
}

QString XdgAutostart::entryText(const QString& name, const QString& comment, const QString& program, const QString& icon)
{
    return u"[Desktop Entry]\n"
           "Type=Application\n"
           "Name="_s
        + plainValue(name) + u"\nComment="_s + plainValue(comment) + u"\nExec="_s + execValue(program)
        + u"\nIcon="_s + plainValue(icon)
        + u"\nTerminal=false\n"
          "X-GNOME-Autostart-enabled=true\n"_s;
}

QString XdgAutostart::iconPath(const QString& name, int size)
{
    const QString side = QString::number(size);
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/icons/hicolor/"_s + side
        + u'x' + side + u"/apps/"_s + name + u".png"_s;
}

std::optional<QString> XdgAutostart::write(const QString& path, const QString& text)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return u"cannot make the folder "_s + QFileInfo(path).absolutePath();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // A failed write is remembered by QSaveFile and makes commit fail, so the result is checked
    // there. Until commit succeeds, an existing entry stays as it was.
    file.write(text.toUtf8());
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

std::optional<QString> XdgAutostart::remove(const QString& path)
{
    QFile file(path);
    if (!file.exists() || file.remove())
        return std::nullopt;
    return file.errorString();
}

// A file that cannot be opened counts as off; one with neither switch-off line counts as on.
bool XdgAutostart::enabled(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        // Keys in later groups do not concern the entry itself, so the search stops there.
        if (line.startsWith(u'[') && line != u"[Desktop Entry]"_s)
            break;
        if (line == u"Hidden=true"_s || line == u"X-GNOME-Autostart-enabled=false"_s)
            return false;
    }
    return true;
}

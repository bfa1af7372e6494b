/*
 * Finds, parses and starts applications described by XDG desktop entries. `find` locates the file,
 * `read` bounds its size, and `parse` turns the text into a key map with the escapes already
 * undone. `commandFor` splits the Exec value into words before the file goes in, so spaces or
 * quotes in a file name cannot shift the argument boundaries. `launch` hands the resulting list to
 * QProcess as a program and its arguments. The entry's file is not read again after parsing, so
 * later edits to it need a new object.
 */
#include "platform/DesktopEntry.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// Desktop entries are small; a larger file is not one.
constexpr qint64 maxEntryBytes = 1 << 20;

// A string value's escapes: \s \n \t \r \\ (others are kept as written).
QString unescapeValue(const QString& raw)
{
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        // A backslash that ends the value has nothing to escape and stays as it is.
        if (c != u'\\' || i + 1 == raw.size()) {
            out += c;
            continue;
        }
        // Consuming both characters keeps an escaped backslash from starting another escape: `\\n`
        // in the file becomes a backslash and an n, not a line break.
        const QChar next = raw.at(++i);
        if (next == u's')
            out += u' ';
        else if (next == u'n')
            out += u'\n';
        else if (next == u't')
            out += u'\t';
        else if (next == u'r')
            out += u'\r';
        else if (next == u'\\')
            out += u'\\';
        else
            out += QString(u'\\') + next;
    }
    return out;
}

// The Exec line split into arguments as the desktop entry rules quote them; none when a quote
// is left open.
std::optional<QStringList> splitExec(const QString& line)
{
    QStringList out;
    QString current;
    // Tells an empty quoted argument from a mere run of blanks: `app "" x` gives three arguments,
    // while `app   x` gives two.
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == u'"') {
                // Within quotes a backslash escapes just these four characters; before any other
                // it is an ordinary character and is kept.
                quoted = false;
            } else if (c == u'\\' && i + 1 < line.size()
                       && QStringView(u"\"`$\\").contains(line.at(i + 1))) {
                current += line.at(++i);
            } else {
                current += c;
            }
        } else if (c == u'"') {
            quoted = true;
            inArgument = true;
        } else if (c == u' ' || c == u'\t') {
            if (inArgument)
                out << current;
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (quoted)
        return std::nullopt;
    if (inArgument)
        out << current;
    return out;
}

} // namespace

DesktopEntry::DesktopEntry(QString path, QMap<QString, QString> values)
    : m_path(std::move(path))
    , m_values(std::move(values))
{
}

std::optional<DesktopEntry> DesktopEntry::find(const QString& desktopId)
{
    // An id with a slash is refused, so the lookup cannot be led out of the applications folders.
    if (desktopId.isEmpty() || desktopId.contains(u'/') || !desktopId.endsWith(u".desktop"_s))
        return std::nullopt;
    const QString path = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, desktopId);
    if (path.isEmpty())
        return std::nullopt;
    std::optional<DesktopEntry> entry = read(path);
    // Tested after the search has settled on its first match, so a hidden entry in the user's
    // folder masks the system's entry of the same id instead of falling through to it.
    if (!entry || entry->value(u"Hidden"_s) == u"true"_s)
        return std::nullopt;
    return entry;
}

std::optional<DesktopEntry> DesktopEntry::read(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The extra byte shows whether the file goes past the limit without reading all of it: 1048576
    // bytes pass, 1048577 do not.
    const QByteArray text = file.read(maxEntryBytes + 1);
    if (text.size() > maxEntryBytes)
        return std::nullopt;
    return parse(path, text);
}

std::optional<DesktopEntry> DesktopEntry::parse(const QString& path, const QByteArray& text)
{
    QMap<QString, QString> values;
    bool inMain = false;
    bool sawMain = false;
    const QStringList lines = QString::fromUtf8(text).split(u'\n');
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // Each group header switches collecting on or off, so keys of later groups, such as
            // those of actions, do not mix with the main ones.
            inMain = line == u"[Desktop Entry]"_s;
            sawMain = sawMain || inMain;
            continue;
        }
        // Splitting at the first equals sign leaves later ones in the value. The test below drops
        // both a line without the sign (-1) and one with an empty key (0).
        const qsizetype equals = line.indexOf(u'=');
        if (!inMain || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        // The first value of a key wins, as the rules ask of duplicates.
        if (!values.contains(key))
            values.insert(key, unescapeValue(line.mid(equals + 1).trimmed()));
    }
    if (!sawMain || values.value(u"Type"_s) != u"Application"_s)
        return std::nullopt;
    return DesktopEntry(path, std::move(values));
}

QStringList DesktopEntry::mimeTypes() const
{
    QStringList out;
    const QStringList parts = value(u"MimeType"_s).split(u';');
    // A list usually ends with a semicolon, so `text/plain;text/html;` splits into three parts, of
    // which the empty last one is dropped.
    for (const QString& part : parts) {
        if (!part.trimmed().isEmpty())
            out << part.trimmed();
    }
    return out;
}

std::optional<QStringList> DesktopEntry::commandFor(const QString& file) const
{
    // Quoting is the second layer of escapes, after the one `parse` undid: `"a\\$b"` in the file
    // is stored as `"a\$b"` and becomes the argument `a$b`.
    const std::optional<QStringList> words = splitExec(value(u"Exec"_s));
    if (!words || words->isEmpty())
        return std::nullopt;
    QStringList out;
    bool placed = false;
    for (const QString& word : *words) {
        // A field code alone in its argument stands for a list or a file; inside a longer
        // argument only "%%" is kept, as a percent sign.
        if (word == u"%f"_s || word == u"%F"_s) {
            // The file goes in once: with `app %f %U` the second code adds nothing.
            if (!placed)
                out << file;
            placed = true;
            continue;
        }
        if (word == u"%u"_s || word == u"%U"_s) {
            if (!placed)
                out << QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);
            placed = true;
            continue;
        }
        if (word == u"%i"_s) {
            // Expands to two arguments, or to none when the entry has no icon.
            if (!value(u"Icon"_s).isEmpty())
                out << u"--icon"_s << value(u"Icon"_s);
            continue;
        }
        QString plain;
        // The words are already split, so a Name with spaces stays within its argument:
        // `--title=%c` with the name `My App` gives the single argument `--title=My App`. An
        // unlisted code disappears.
        for (qsizetype i = 0; i < word.size(); ++i) {
            if (word.at(i) != u'%' || i + 1 == word.size()) {
                plain += word.at(i);
                continue;
            }
            const QChar code = word.at(++i);
            if (code == u'%')
                plain += u'%';
            else if (code == u'c')
                plain += value(u"Name"_s);
            else if (code == u'k')
                plain += m_path;
        }
        out << plain;
    }
    // Comes before the file is appended: a line of just `%i` without an icon leaves the list
    // empty, and the document must not become the program.
    if (out.isEmpty() || out.first().isEmpty())
        return std::nullopt;
    if (!placed)
        out << file;
    return out;
}

std::optional<QString> DesktopEntry::launch(const QString& file) const
{
    const std::optional<QStringList> command = commandFor(file);
    if (!command)
        return u"the entry "_s + m_path + u" has no usable Exec line"_s;
    QProcess process;
    process.setProgram(command->first());
    process.setArguments(command->mid(1));
    const QString path = value(u"Path"_s);
    if (!path.isEmpty())
        process.setWorkingDirectory(path);
    process.setStandardInputFile(QProcess::nullDevice());
    // Success means that the program was started; how it ends later is not seen here.
    if (!process.startDetached())
        return u"cannot start "_s + command->first() + u": "_s + process.errorString();
    return std::nullopt;
}

/*
 * Turns the formats line into name filters and gives them to the file chooser, with the named
 * formats first and all files last.
 */
#include "onboarding/OpenPanel.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

QStringList OpenPanel::filtersFor(const QString& formats)
{
    static const QRegularExpression extension(u"\\.([A-Za-z0-9]+)\\b"_s);
    QStringList patterns;
    // "Mail (.eml, .EML, .mbox)" yields *.eml and *.mbox: lower-casing comes before the duplicate
    // check.
    for (auto it = extension.globalMatch(formats); it.hasNext();) {
        const QString pattern = u"*."_s + it.next().captured(1).toLower();
        if (!patterns.contains(pattern))
            patterns << pattern;
    }
    const QString all = toolkitText("All Files (*)");
    if (patterns.isEmpty())
        return {all};
    return {formats.simplified() + u" ("_s + patterns.join(u' ') + u')', all};
}

OpenPanel::OpenPanel(const QString& formats, QWidget* parent)
    : FileChooser(FileChooser::Folders::Taken, parent)
{
    setWindowTitle(toolkitText("Open"));
    setNameFilters(filtersFor(formats));
}

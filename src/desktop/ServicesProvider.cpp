/*
 * Takes a text handed over by another program and passes it to the shared Shortcuts under the
 * source name "service".
 */
#include "desktop/ServicesProvider.h"

#include "core/NativeLog.h"
#include "desktop/Clipboard.h"
#include "desktop/Shortcuts.h"

using namespace Qt::StringLiterals;

ServicesProvider& ServicesProvider::shared()
{
    static ServicesProvider instance;
    return instance;
}

void ServicesProvider::install()
{
    m_installed = true;
}

void ServicesProvider::rewriteSelection(const QString& text)
{
    // Only the length is logged, not the text.
    NativeLog::write(u"service: rewriteSelection, "_s + QString::number(Clipboard::scalars(text)) + u" chars"_s);
    Shortcuts::shared().ingest(text, u"service"_s, false);
}

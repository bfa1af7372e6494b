#include "desktop/AXText.h"

#include "core/NativeLog.h"
#include "desktop/Clipboard.h"
#include "desktop/DesktopPlatform.h"
#include "platform/AccessibleText.h"
#include "platform/SelectionReader.h"

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The owner of the selection answers at once or hangs; either way the capture goes on by then.
constexpr auto selectionReadTimeout = 500ms;
constexpr QByteArrayView textTarget = "UTF8_STRING";
// The code reported when the selection cannot be set: the read side has no error to give.
constexpr int notSettableCode = 0;

QString code(int value)
{
    return QString::number(value);
}

} // namespace

QCoro::Task<std::optional<QString>> AXText::selectedText()
{
    const std::shared_ptr<AccessibleText> accessible = DesktopPlatform::accessibility();
    const AccessibleText::Read viaService = co_await accessible->selectedText();
    if (viaService.text && !viaService.text->isEmpty()) {
        NativeLog::write(u"ax: AXSelectedText gave "_s + QString::number(Clipboard::scalars(*viaService.text))
                         + u" chars ("_s + viaService.note + u')');
        co_return viaService.text;
    }
    NativeLog::write(u"ax: "_s + viaService.note + u"; trying the PRIMARY selection"_s);

    const std::shared_ptr<SelectionReader> reader = DesktopPlatform::selection();
    if (!reader->available()) {
        NativeLog::write(u"ax: no focused element (AXError "_s + code(SelectionReader::noDisplay) + u')');
        co_return std::nullopt;
    }
    // An old selection of a window the user has left is not what they mean now, and a cloud
    // engine would take it off the machine.
    if (!reader->ownedByFront(SelectionReader::Selection::Primary)) {
        NativeLog::write(u"ax: the selection belongs to a window that is not in front, nothing selected"_s);
        co_return std::nullopt;
    }
    const SelectionReader::Read read
        = co_await reader->read(SelectionReader::Selection::Primary, textTarget.toByteArray(), selectionReadTimeout);
    if (read.data && !read.data->isEmpty()) {
        const QString text = QString::fromUtf8(*read.data);
        NativeLog::write(u"ax: AXSelectedText gave "_s + QString::number(Clipboard::scalars(text)) + u" chars"_s);
        co_return text;
    }
    // X11 offers no second way to the selected text: one read, one code.
    NativeLog::write(u"ax: AXSelectedText="_s + code(read.code) + u", nothing selected"_s);
    co_return std::nullopt;
}

QCoro::Task<bool> AXText::replaceSelection(QString text)
{
    const std::shared_ptr<AccessibleText> accessible = DesktopPlatform::accessibility();
    const AccessibleText::Write write = co_await accessible->replaceSelection(std::move(text));
    if (write.moved) {
        NativeLog::write(u"ax: AXSelectedText set ("_s + write.note + u')');
        co_return true;
    }
    NativeLog::write(u"ax: AXSelectedText is not settable here (AXError "_s + code(notSettableCode)
                     + u", settable=false): "_s + write.note);
    co_return false;
}

QString AXText::describePasteTarget()
{
    if (!DesktopPlatform::selection()->available())
        return u"path=axset unavailable — no focused element (AXError "_s + code(SelectionReader::noDisplay) + u')';
    return u"path=axset unavailable — AXSelectedText is not settable here; ⌥V would fall back to a synthetic ⌘V"_s;
}

/*
 * Holds clipboard content in memory as a list of type and bytes pairs. Setting text, clearing and
 * restoring all end in `replace`, which swaps the list, raises the change count and signals; the
 * selection text is kept apart.
 */
#include "platform/PrivatePasteboard.h"

#include "platform/PasteboardTypes.h"

std::optional<QString> PrivatePasteboard::text() const
{
    for (const auto& [type, bytes] : m_contents) {
        if (type == PasteboardTypes::plainText)
            return QString::fromUtf8(bytes);
    }
    return std::nullopt;
}

void PrivatePasteboard::clear()
{
    replace({});
}

void PrivatePasteboard::setText(const QString& text)
{
    Snapshot contents = m_contents;
    // Drops earlier plain text first: `text` returns the first match and would otherwise still
    // give the old one.
    contents.removeIf([](const auto& item) { return item.first == PasteboardTypes::plainText; });
    contents.append({QString(PasteboardTypes::plainText), text.toUtf8()});
    replace(std::move(contents));
}

void PrivatePasteboard::setSelectionText(const QString& text)
{
    // The selection is no clipboard content: its change count stays.
    m_selection = text;
}

std::optional<QString> PrivatePasteboard::selectionText() const
{
    return m_selection;
}

void PrivatePasteboard::restore(const Snapshot& saved)
{
    replace(saved);
}

void PrivatePasteboard::replace(Snapshot contents)
{
    m_contents = std::move(contents);
    ++m_count;
    emit changed();
}

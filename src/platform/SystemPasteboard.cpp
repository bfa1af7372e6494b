/*
 * Reads and writes the desktop clipboard through QClipboard and keeps a change count of its own.
 * The writing methods never touch that count; it rises when Qt reports a clipboard change, whoever
 * made it. The selection is handled separately, and only where the platform has one.
 */
#include "platform/SystemPasteboard.h"

#include "platform/PasteboardTypes.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

SystemPasteboard::SystemPasteboard(QObject* parent)
    : Pasteboard(parent)
{
    connect(QGuiApplication::clipboard(), &QClipboard::changed, this, [this](QClipboard::Mode mode) {
        // Selection changes arrive through the same signal and must not count as clipboard
        // changes.
        if (mode != QClipboard::Clipboard)
            return;
        ++m_count;
        emit changed();
    });
}

std::optional<QString> SystemPasteboard::text() const
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text();
}

void SystemPasteboard::clear()
{
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
}

void SystemPasteboard::setText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

void SystemPasteboard::setSelectionText(const QString& text)
{
    QClipboard* board = QGuiApplication::clipboard();
    if (board->supportsSelection())
        board->setText(text, QClipboard::Selection);
}

std::optional<QString> SystemPasteboard::selectionText() const
{
    QClipboard* board = QGuiApplication::clipboard();
    if (!board->supportsSelection())
        return std::nullopt;
    const QMimeData* data = board->mimeData(QClipboard::Selection);
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text();
}

Pasteboard::Snapshot SystemPasteboard::snapshot() const
{
    Snapshot saved;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data)
        return saved;
    const QStringList types = data->formats();
    for (const QString& type : types) {
        if (type == PasteboardTypes::qtImage)
            continue;
        // The bytes are fetched now, because the mime data belongs to the clipboard and may be
        // gone once its content changes.
        saved.append({type, data->data(type)});
    }
    return saved;
}

void SystemPasteboard::restore(const Snapshot& saved)
{
    // An empty snapshot means there was nothing to save, so the clipboard is emptied rather than
    // given a mime object without types.
    if (saved.isEmpty()) {
        clear();
        return;
    }
    auto* data = new QMimeData;
    for (const auto& [type, bytes] : saved)
        data->setData(type, bytes);
    // The clipboard takes ownership of the object, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

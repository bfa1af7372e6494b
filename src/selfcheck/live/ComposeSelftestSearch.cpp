/*
 * Finds the boxes the self-check types into by walking the widget tree under the window's content.
 * all produces a flat list in pre-order, and textView, textField and describe each filter it in
 * their own way. Object names are matched through carries, so a name set on a surrounding
 * container is enough to identify the editor inside it. With a null window the walk is empty, so
 * the searches return null and describe counts zero.
 */
#include "selfcheck/live/ComposeSelftest.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The searches start at the window's content, never its frame or menu bar.
QWidget* contentOf(QWidget* window)
{
    if (auto* main = qobject_cast<QMainWindow*>(window); main && main->centralWidget())
        return main->centralWidget();
    return window;
}

// QPlainTextEdit and QTextEdit do not derive from each other, so each needs its own cast.
// Read-only views do not count as boxes to type in.
bool isEditableTextView(const QWidget* view)
{
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(view))
        return !plain->isReadOnly();
    if (auto* rich = qobject_cast<const QTextEdit*>(view))
        return !rich->isReadOnly();
    return false;
}

bool isEditableField(const QWidget* view)
{
    auto* line = qobject_cast<const QLineEdit*>(view);
    return line && !line->isReadOnly();
}

QString plainTextOf(const QWidget* view)
{
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(view))
        return plain->toPlainText();
    if (auto* rich = qobject_cast<const QTextEdit*>(view))
        return rich->toPlainText();
    return {};
}

QList<QWidget*> walk(QWidget* window)
{
    QList<QWidget*> views;
    ComposeSelftest::all(contentOf(window), views);
    return views;
}

} // namespace

void ComposeSelftest::all(QWidget* view, QList<QWidget*>& into)
{
    if (!view)
        return;
    into.append(view);
    // Direct children only, because the recursion reaches the deeper ones. A recursive search here
    // would list them several times.
    const QList<QWidget*> children = view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children)
        all(child, into);
}

bool ComposeSelftest::carries(const QWidget* view, const QString& id)
{
    // The climb goes past the content up to the top of the parent chain. An empty id would match
    // the first unnamed widget on the way.
    for (const QWidget* at = view; at; at = at->parentWidget()) {
        if (at->objectName() == id)
            return true;
    }
    return false;
}

QWidget* ComposeSelftest::textView(QWidget* window, const std::optional<QString>& id,
                                   const std::optional<QString>& holding)
{
    QList<QWidget*> candidates;
    for (QWidget* view : walk(window)) {
        // isVisible remains true for a widget that its parents clip away completely, for example
        // one scrolled out of sight. The width of the visible region rules those out.
        if (isEditableTextView(view) && view->isVisible() && view->visibleRegion().boundingRect().width() > 0)
            candidates.append(view);
    }
    if (holding) {
        const auto held = std::find_if(candidates.cbegin(), candidates.cend(),
                                       [&holding](const QWidget* view) { return plainTextOf(view) == *holding; });
        return held == candidates.cend() ? nullptr : *held;
    }
    if (id) {
        for (QWidget* view : candidates) {
            if (carries(view, *id))
                return view;
        }
        // A lone candidate is taken even without the name. With two or more, guessing could test
        // the wrong box, so the result is null.
        return candidates.size() == 1 ? candidates.first() : nullptr;
    }
    return candidates.isEmpty() ? nullptr : candidates.first();
}

QLineEdit* ComposeSelftest::textField(QWidget* window, const QString& id)
{
    QList<QLineEdit*> candidates;
    for (QWidget* view : walk(window)) {
        if (isEditableField(view))
            candidates.append(static_cast<QLineEdit*>(view));
    }
    for (QLineEdit* field : candidates) {
        if (carries(field, id))
            return field;
    }
    // Heights are measured in window coordinates because the fields may have different parents.
    // For fields at y 40, 12 and 12, the stable sort puts the earlier of the two at 12 first.
    const auto top = [window](const QLineEdit* field) { return field->mapTo(window, QPoint(0, 0)).y(); };
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&top](const QLineEdit* a, const QLineEdit* b) { return top(a) < top(b); });
    return candidates.isEmpty() ? nullptr : candidates.first();
}

QString ComposeSelftest::describe(QWidget* window)
{
    int views = 0;
    int fields = 0;
    QStringList ids;
    // Hidden and clipped boxes are counted here too. A failure that reports one text view although
    // textView found none can therefore mean that the box exists but is not shown.
    for (const QWidget* view : walk(window)) {
        views += isEditableTextView(view) ? 1 : 0;
        fields += isEditableField(view) ? 1 : 0;
        // Qt names some of its own inner widgets ("qt_scrollarea_viewport"); those are not ours.
        if (!view->objectName().isEmpty() && !view->objectName().startsWith(u"qt_"_s))
            ids.append(view->objectName());
    }
    return u"text views "_s + QString::number(views) + u", text fields "_s + QString::number(fields) + u", ids "_s
        + ids.join(u","_s);
}

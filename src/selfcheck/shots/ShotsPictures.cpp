// The screenshot run's picture operations: drawing a view, saving it, and finding the draft's box.
#include "selfcheck/shots/ShotsSelftest.h"

#include "core/NativeLog.h"
#include "window/MultiLineField.h"

#include <QBuffer>
#include <QCoroTimer>
#include <QDir>
#include <QLayout>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSaveFile>
#include <QScrollArea>
#include <QTextEdit>

using namespace Qt::StringLiterals;

namespace {

// Room kept above and below a row scrolled into a picture.
constexpr int scrollMargin = 24;

bool isEditableTextView(const QWidget* widget)
{
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return !plain->isReadOnly();
    return false;
}

// The editor inside a key-point field, which is never the draft's box.
bool isFieldEditor(const QWidget* widget)
{
    return qobject_cast<const MultiLineField*>(widget) != nullptr;
}

// Lays out the view and every widget under it that waits for a layout, as a paint would.
void layOut(QWidget* view)
{
    view->ensurePolished();
    if (QLayout* layout = view->layout())
        layout->activate();
    const QList<QWidget*> below = view->findChildren<QWidget*>();
    for (QWidget* child : below) {
        if (QLayout* layout = child->layout())
            layout->activate();
    }
}

// Scrolls the area that holds the shown widget of that name so the widget is in view, with a
// margin around it; false when no such widget shows.
bool scrollTo(QWidget* content, const QString& objectName)
{
    layOut(content);
    const QList<QWidget*> named = content->findChildren<QWidget*>(objectName);
    for (QWidget* widget : named) {
        if (!widget->isVisibleTo(content))
            continue;
        for (QWidget* up = widget->parentWidget(); up && up != content->parentWidget(); up = up->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(up)) {
                area->ensureWidgetVisible(widget, 0, scrollMargin);
                break;
            }
        }
        return true;
    }
    return false;
}

} // namespace

QCoro::Task<void> ShotsSelftest::windowShot(QWidget* window, QString name)
{
    co_await windowShot(window, std::move(name), QString());
}

QCoro::Task<void> ShotsSelftest::windowShot(QWidget* window, QString name, QString showing)
{
    const QPointer<QWidget> watched(window);
    co_await QCoro::sleepFor(settleBeforeShot);
    auto* main = qobject_cast<QMainWindow*>(watched.data());
    QWidget* content = main ? main->centralWidget() : watched.data();
    if (!content) {
        failures.append(name + u": no content view"_s);
        co_return;
    }
    if (!showing.isEmpty() && !scrollTo(content, showing))
        failures.append(name + u": "_s + showing + u" is not on the screen"_s);
    save(render(content), name);
}

ShotsSelftest::Bitmap ShotsSelftest::render(QWidget* view)
{
    if (!view)
        return std::nullopt;
    layOut(view);
    checkButtonRoom(view);
    const QSize size = view->size();
    if (size.width() <= 0 || size.height() <= 0)
        return std::nullopt;
    const qreal ratio = view->devicePixelRatioF();
    QPixmap picture(size * ratio);
    if (picture.isNull())
        return std::nullopt;
    picture.setDevicePixelRatio(ratio);
    // Opaque everywhere, also where the view draws no background of its own.
    picture.fill(view->palette().color(QPalette::Window));
    view->render(&picture);
    return picture;
}

void ShotsSelftest::save(const Bitmap& bitmap, const QString& name)
{
    QByteArray png;
    if (dir && bitmap && !bitmap->isNull()) {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!bitmap->save(&buffer, "PNG"))
            png.clear();
    }
    if (png.isEmpty()) {
        failures.append(name + u": nothing to draw"_s);
        return;
    }
    QSaveFile file(QDir(*dir).filePath(name + u".png"_s));
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size() || !file.commit()) {
        failures.append(name + u": "_s + file.errorString());
        return;
    }
    NativeLog::write(prefix + name);
}

QWidget* ShotsSelftest::draftTextView(QWidget* window)
{
    auto* main = qobject_cast<QMainWindow*>(window);
    QWidget* content = main ? main->centralWidget() : window;
    if (!content)
        return nullptr;
    QList<QWidget*> stack{content};
    while (!stack.isEmpty()) {
        QWidget* view = stack.takeLast();
        if (isEditableTextView(view) && !isFieldEditor(view))
            return view;
        stack += view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    }
    return nullptr;
}

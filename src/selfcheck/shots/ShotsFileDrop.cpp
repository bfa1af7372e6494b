// The drop hint, where a drag over the input box goes, the narrow window with text in the box,
// and the entries held while picked files are counted.
#include "selfcheck/shots/ShotsSelftest.h"

#include "core/NativeLog.h"
#include "files/FilesFlow.h"
#include "model/AppModel.h"
#include "window/FileDropCatcher.h"

#include <QMainWindow>
#include <QMimeData>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {


// Null has a name too, so the log line below can be written whichever target is missing.
QString className(const QObject* target)
{
    return target ? QString::fromLatin1(target->metaObject()->className()) : u"nothing"_s;
}

// At the input box's centre, files go to the drop catcher and text to the box.
void dragDestinationCheck(QMainWindow* window)
{
    // A window without the box is a failure, not a skipped check, because nothing below could be
    // asked.
    QWidget* box = ShotsSelftest::draftTextView(window);
    if (!box) {
        ShotsSelftest::failures.append(u"files: no input box in the window"_s);
        return;
    }
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(u"/Users/sample/Documents/提案書_第2版.docx"_s)});
    QMimeData text;
    text.setText(ShotsSelftest::sampleOutput);
    // Both questions use the same window and box, so only the kind of data can make the answers
    // differ.
    const QObject* fileTarget = FileDropCatcher::destination(window, box, &files);
    const QObject* textTarget = FileDropCatcher::destination(window, box, &text);
    // Two nulls mean that no destination could be found out here, which is logged but not counted
    // as a failure. A single null goes on to the rule and breaks it.
    if (!fileTarget && !textTarget) {
        NativeLog::write(ShotsSelftest::prefix + u"the drag's destination could not be asked here (not checked)"_s);
        return;
    }
    // The text needs a target that exists and is not the catcher; a null would otherwise pass the
    // cast test.
    const bool holds = qobject_cast<const FileDropCatcher*>(fileTarget) != nullptr && textTarget
        && qobject_cast<const FileDropCatcher*>(textTarget) == nullptr;
    NativeLog::write(ShotsSelftest::prefix + u"a drag of files goes to "_s + className(fileTarget)
                     + u", a drag of text to "_s + className(textTarget) + (holds ? u""_s : u" FAILED"_s));
    if (!holds)
        ShotsSelftest::failures.append(u"files: a drag of files is not the catcher's, or a drag of text is not the box's"_s);
}

} // namespace

QCoro::Task<void> ShotsSelftest::fileDropShots(AppModel& app, QMainWindow* window)
{
    FilesFlow& flow = app.files();
    // The hint is switched on by hand, as no real drag takes place, and off again before the
    // destinations are asked.
    flow.setDropTargeted(true);
    co_await windowShot(window, u"f9-files-drop-hint"_s);
    flow.setDropTargeted(false);
    dragDestinationCheck(window);

    // The text and the narrow size stay for the counting picture as well; neither is put back
    // here.
    app.setInput(sampleOutput);
    window->resize(narrowSize);
    co_await windowShot(window, u"f10-files-button-narrow"_s);

    flow.setPlanPending(true);
    // Read while the plan is pending and before the picture, whose wait lets the event loop run.
    // The failure is added only after the flag is cleared.
    const bool held = !flow.canStart() && !app.canRewrite();
    co_await windowShot(window, u"f11-files-counting-narrow"_s);
    flow.setPlanPending(false);
    if (!held)
        failures.append(u"files: the entries or 書き換える stayed on while the files were counted"_s);
}

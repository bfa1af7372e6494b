// When file rewriting is offered and when its start can be pressed.
#include "selfcheck/account/files/FilesSelftest.h"

#include "files/FilesFlow.h"
#include "model/AppModel.h"

using namespace Qt::StringLiterals;

void FilesSelftest::gateTable(AppModel& app, FilesFlow& files)
{
    const QString on = filesBlock();
    const QString off = u"{\"enabled\": false}"_s;

    feed(app, u"ready"_s, false, std::nullopt);
    check(!files.enabled() && !files.canStart(), u"gate: not offered by an older server"_s);

    feed(app, u"ready"_s, false, off);
    check(!files.enabled(), u"gate: not offered when the server says no"_s);

    feed(app, u"ready"_s, false, on);
    check(files.enabled() && files.canStart() && app.canRewrite(),
          u"gate: offered and pressable on a ready engine (書き換える too)"_s);

    feed(app, u"busy"_s, false, on);
    check(files.enabled() && !files.canStart(), u"gate: off while the engine is busy"_s);

    feed(app, u"idle"_s, false, on);
    check(files.enabled() && !files.canStart(),
          u"gate: off on an unloaded engine (the server starts a file job on ready only)"_s);

    // The flow starts following the job this status reports; the next row ends that.
    feed(app, u"busy"_s, true, on);
    check(files.busy() && !app.canRewrite(), u"gate: a file job the status reports holds 書き換える"_s);

    feed(app, u"ready"_s, false, on);
    files.showJobForSelftest(std::nullopt);
    app.setSelftestInputForm(u"keypoints"_s);
    check(!files.enabled() && !files.canStart(),
          u"gate: not offered while the box takes key points, whatever the server says"_s);
    // The later tables start from here: ready, the feature on, the form "draft", no job.
    app.setSelftestInputForm(u"draft"_s);
}

#include "model/HeldInbox.h"

#include "core/AppPaths.h"
#include "core/NativeLog.h"
#include "core/PrivateFolder.h"
#include "platform/OwnFolder.h"
#include "platform/PrivateFile.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

// Far above any text the input box takes; a larger file is not ours to read.
constexpr qsizetype readLimit = 16 * 1024 * 1024;

} // namespace

namespace HeldInbox {

QString path()
{
    return QDir(AppPaths::supportDir()).filePath(u"inbox-held.json"_s);
}

std::optional<InboxItem> read()
{
    const std::optional<PrivateFile::Content> content = PrivateFile::read(path(), readLimit);
    if (!content || !content->regular || content->overLimit)
        return std::nullopt;
    // Only a file of ours that nobody else could have written is taken into the input box. One
    // that others could write is set aside, its text kept there; one they could only read holds
    // the user's own text, narrowed before it is taken.
    if (!content->ownWritable) {
        const std::optional<QString> aside = OwnFolder::setAside(path());
        // Nobody opens it anew; a descriptor opened earlier reads only what it held.
        if (aside)
            PrivateFile::narrow(*aside);
        NativeLog::write(u"inbox: "_s + path() + u" could be written by other users; "_s
                         + (aside ? u"set aside as "_s + *aside : u"it could not be set aside"_s));
        return std::nullopt;
    }
    if (!content->private_ && !PrivateFile::narrow(path()))
        return std::nullopt;
    const QJsonObject object = QJsonDocument::fromJson(content->bytes).object();
    InboxItem item{object.value(u"text"_s).toString(), object.value(u"form"_s).toString()};
    if (item.text.isEmpty() || (item.form != u"draft"_s && item.form != u"keypoints"_s))
        return std::nullopt;
    return item;
}

bool keep(const InboxItem& item)
{
    PrivateFolder::ensure(AppPaths::supportDir());
    const QJsonObject object{{u"text"_s, item.text}, {u"form"_s, item.form}};
    if (PrivateFile::replace(path(), QJsonDocument(object).toJson(QJsonDocument::Compact)))
        return true;
    NativeLog::write(u"inbox: the held text could not be kept in the support folder"_s);
    return false;
}

void drop()
{
    PrivateFile::remove(path());
}

} // namespace HeldInbox

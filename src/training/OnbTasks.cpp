/*
 * Turns the engine's loosely typed JSON answer into use, task and unit values, dropping or
 * defaulting what has the wrong kind. It keeps no state: callers pass the answer, and where needed
 * the use and the variant choices, each time. For pieces after the warm-up, task() picks the list
 * through taskList, lays a chosen alternative over the raw object, and only then converts the
 * result with read.
 */
#include "training/OnbTasks.h"

#include "core/JsonRead.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {

// An empty object reads as a task with an empty prompt.
OnbTask read(const QJsonObject& object, bool warm)
{
    OnbTask task;
    task.prompt = JsonRead::text(object, "prompt"_L1).value_or(QString());
    task.material = JsonRead::text(object, "material"_L1);
    // A "scene" sent with the warm-up is ignored, so its scene stays unset.
    if (!warm)
        task.scene = JsonRead::whole<int>(object.value("scene"_L1), JsonRead::Bools::Refuse);
    task.warm = warm;
    return task;
}

} // namespace

std::optional<QJsonObject> OnbTasks::dict(const QJsonObject& data, const QString& key)
{
    return JsonRead::object(data.value(key));
}

QList<QJsonObject> OnbTasks::list(const QJsonObject& data, const QString& key)
{
    QList<QJsonObject> out;
    const QJsonValue value = data.value(key);
    if (!value.isArray())
        return out;
    for (const QJsonValue item : value.toArray()) {
        if (item.isObject())
            out.append(item.toObject());
    }
    return out;
}

QList<OnbUse> OnbTasks::uses(const QJsonObject& data)
{
    QList<OnbUse> out;
    for (const QJsonObject& object : list(data, u"uses"_s)) {
        const std::optional<QString> id = JsonRead::text(object, "id"_L1);
        const std::optional<QString> label = JsonRead::text(object, "label"_L1);
        if (!id || !label)
            continue;
        const qint64 len = JsonRead::whole<qint64>(object.value("len"_L1), JsonRead::Bools::Refuse).value_or(150);
        out.append({*id, *label, len});
    }
    return out;
}

QStringList OnbTasks::scenes(const QJsonObject& data)
{
    QStringList out;
    const QJsonValue value = data.value("scenes"_L1);
    if (!value.isArray())
        return out;
    for (const QJsonValue item : value.toArray()) {
        if (item.isString())
            out.append(item.toString());
    }
    return out;
}

QList<QJsonObject> OnbTasks::taskList(const QJsonObject& data, const QString& use)
{
    QList<QJsonObject> own = list(data, u"tasks_"_s + use);
    // A use's own list that exists but holds no objects also falls back to the shared one.
    return own.isEmpty() ? list(data, u"tasks"_s) : own;
}

OnbTask OnbTasks::task(const QJsonObject& data, const QString& use, const QMap<qint64, qint64>& variants,
                       qint64 index)
{
    if (index <= 0) {
        const QJsonObject warmup = dict(data, u"warmup_"_s + use).value_or(dict(data, u"warmup"_s).value_or(QJsonObject()));
        return read(warmup, true);
    }
    const QList<QJsonObject> tasks = taskList(data, use);
    if (tasks.isEmpty())
        return OnbTask{};
    // Pieces count from 1 here: with three tasks, pieces 1 to 3 take entries 0 to 2 and piece 4
    // takes entry 0 again.
    QJsonObject object = tasks.at((index - 1) % tasks.size());
    const QList<QJsonObject> alts = list(object, u"alts"_s);
    // Variant 0 is the base task; 1 to n are the alternatives in order, then round again.
    const qint64 v = variants.value(index, 0) % (alts.size() + 1);
    // With two alternatives a stored 5 gives 5 % 3 = 2, the second one; a negative remainder keeps
    // the base task.
    if (v > 0) {
        const QJsonObject& alt = alts.at(v - 1);
        // Keys the alternative lacks keep the base task's values; the object is a copy, so the
        // answer itself is unchanged.
        for (auto it = alt.begin(); it != alt.end(); ++it)
            object.insert(it.key(), it.value());
    }
    OnbTask task = read(object, false);
    task.hasAlts = !alts.isEmpty();
    return task;
}

UnitsTable OnbTasks::units(const QJsonObject& data, const QString& lang)
{
    if (const std::optional<UnitsTable> sent = UnitsTable::fromJson(data.value("units"_L1)); sent && sent->lang == lang)
        return *sent;
    return UnitsTable::builtIn(lang);
}

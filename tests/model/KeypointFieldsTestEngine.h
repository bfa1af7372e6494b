/*
 * Wires a KeypointFieldsModel through a real Backend to a stub engine on a free local port, so
 * tests see the requests the model sends. The model's callbacks read and write plain members of
 * the fixture, so a test changes the surroundings by assigning a member and then telling the
 * model. Schema answers stay fixed until replaced, assemblies are computed from the posted values,
 * and kept values live in a store shared with the request handler. The schema must be shown before
 * a field is bound.
 */
#pragma once

// A key-point model on its own, against an in-process engine that keeps values for one account
// at a time the way the engine does: a save for another owner is refused 409 and changes nothing.
#include "model/KeypointFieldsModel.h"
#include "model/StubEngine.h"

#include "core/AppConfig.h"
#include "engine/Backend.h"
#include "engine/ServerLayout.h"
#include "support/EngineFixture.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <atomic>

namespace KeypointTesting {

using namespace Qt::StringLiterals;

inline const QString schemaPath = u"/api/kp/schema"_s;
inline const QString assemblePath = u"/api/kp/assemble"_s;
inline const QString valuesPath = u"/api/kp/values"_s;

inline QJsonObject field(const QString& use, const QString& id, bool multi = false)
{
    // For use work_mail and id party the name becomes kpf_work_mail_party_name.
    const QString stem = u"kpf_"_s + use + u'_' + id;
    return QJsonObject{{u"id"_s, id}, {u"multi"_s, multi}, {u"name"_s, stem + u"_name"_s},
                       {u"hint"_s, stem + u"_hint"_s}, {u"example"_s, stem + u"_example"_s}};
}

inline QJsonObject schemaOf(const QString& use, const QStringList& ids, const QString& current = u"work_mail"_s)
{
    QJsonArray fields;
    for (const QString& id : ids)
        fields.append(field(use, id, id == u"points"_s));
    return QJsonObject{{u"use"_s, use}, {u"current_use"_s, current}, {u"labels"_s, true}, {u"fields"_s, fields}};
}

// The values of the assembled draft, "id=text" lines in field order; "too_short" below 3 lines.
inline QJsonObject assembledFrom(const QJsonObject& values)
{
    QStringList lines;
    // QJsonObject iterates in key order, so party, subject and points come out as party, points,
    // subject.
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (!it.value().toString().trimmed().isEmpty())
            lines << it.key() + u'=' + it.value().toString();
    }
    QJsonObject out{{u"text"_s, lines.join(u'\n')}, {u"lines"_s, lines.size()}};
    // Two filled fields give the error, three do not; the text is returned either way.
    if (lines.size() < 3)
        out.insert(u"error"_s, u"too_short"_s);
    return out;
}

// What the stub engine keeps for the signed-in account.
struct Store
{
    // The handler holds this for a whole values request, so account and values swapped under one
    // lock are seen as one change. It is not recursive: calling storedValues() while holding it
    // deadlocks.
    QMutex mutex;
    QString account = u"acct-1"_s;
    QJsonObject values;
    bool loading = false;
    std::atomic<int> saveStatus{0}; // forced answer of saves; 0: the engine's own rules
};

struct Fields
{
    Fields()
    {
        AppConfig config;
        config.portStart = port;
        client = std::make_unique<Backend>(config, false, ServerLayout());
        client->adopt(port);
        kp.backend = [this] { return client.get(); };
        kp.vavadUse = [this] { return styleUse; };
        kp.isCloud = [this] { return cloud; };
        kp.isKeypointForm = [this] { return keypointForm; };
        kp.currentInput = [this] { return input; };
        kp.setInput = [this](const QString& text) {
            input = text;
            ++inputWrites;
        };
        serveSchema(schemaOf(u"work_mail"_s, {u"party"_s, u"subject"_s, u"points"_s}));
        engine.on(assemblePath, [](const StubRequest& r) {
            return StubResponse::json(200, assembledFrom(r.jsonBody().value(u"values"_s).toObject()));
        });
        // The handler owns a share of the store, so a request that outlives the fixture still has
        // valid data.
        engine.on(valuesPath, [store = store](const StubRequest& r) {
            QMutexLocker lock(&store->mutex);
            if (r.method == u"GET"_s) {
                // A read during loading succeeds but names no owner, while a save gets 503.
                if (store->loading)
                    return StubResponse::json(200, QJsonObject{{u"values"_s, QJsonObject()}, {u"account_loading"_s, true}});
                return StubResponse::json(200, QJsonObject{{u"values"_s, store->values}, {u"owner"_s, store->account}});
            }
            // Checked before loading and owner, so a forced status wins over both and stores
            // nothing.
            if (const int forced = store->saveStatus.load())
                return StubResponse::json(forced, QJsonObject{{u"error"_s, u"forced"_s}});
            if (store->loading)
                return StubResponse::json(503, QJsonObject{{u"error"_s, u"onb_account_loading"_s}});
            if (r.jsonBody().value(u"owner"_s).toString() != store->account)
                return StubResponse::json(409, QJsonObject{{u"error"_s, u"kp_values_owner_changed"_s}});
            // Replaces everything kept: a save holding only work_mail drops a kept blog.
            store->values = r.jsonBody().value(u"values"_s).toObject();
            return StubResponse::json(200, QJsonObject{{u"ok"_s, true}});
        });
    }

    void serveSchema(const QJsonObject& schema) { engine.answer(schemaPath, 200, schema); }

    // Shows the schema the engine serves, as a status read would.
    bool showSchema()
    {
        kp.statusChanged();
        return TestSupport::waitUntil([this] { return kp.schema().has_value() && !kp.assemblePending(); });
    }

    QList<StubRequest> saves() const
    {
        // Reads and saves share one path, so the method tells them apart. Refused saves count too.
        QList<StubRequest> out;
        for (const StubRequest& r : engine.requests(valuesPath)) {
            if (r.method == u"POST"_s)
                out << r;
        }
        return out;
    }

    QJsonObject storedValues() const
    {
        QMutexLocker lock(&store->mutex);
        return store->values;
    }

    // Every field that the shown schema has, by id.
    KeypointFieldsModel::Binding binding(const QString& id)
    {
        for (const KPField& f : kp.schema()->fields) {
            if (f.id == id)
                return kp.binding(f);
        }
        // Records a failure without stopping the test, so a binding must still be returned.
        ADD_FAILURE() << "no field " << id.toStdString();
        return KeypointFieldsModel::Binding(&kp, QString(), id);
    }

    // Declaration order matters: the engine needs the port, and destruction runs in reverse, so
    // the model goes before the client it borrows.
    const int port = EngineFixture::freePort();
    StubEngine engine{port};
    std::shared_ptr<Store> store = std::make_shared<Store>();
    std::unique_ptr<Backend> client;
    KeypointFieldsModel kp;
    std::optional<QString> styleUse = u"work_mail"_s;
    bool cloud = true;
    bool keypointForm = true;
    QString input;
    int inputWrites = 0;
};

} // namespace KeypointTesting

// Key-point input: the way, the schema of the shown use, typing and the assembly of the draft.
#include "model/KeypointFieldsModel.h"

#include "core/DetachedTask.h"
#include "core/NativeLog.h"
#include "core/TaskHandle.h"
#include "core/UserDefaults.h"
#include "engine/Backend.h"

using namespace Qt::StringLiterals;

namespace {

const QString modeKey = u"rariz.kivo.vavad.keypointMode"_s;

} // namespace

QString KeypointFieldsModel::toText(Mode mode)
{
    return mode == Mode::Free ? u"free"_s : u"fields"_s;
}

// Anything other than a stored "free", a missing value included, starts with the fields.
KeypointFieldsModel::KeypointFieldsModel()
    : m_mode(UserDefaults::string(modeKey) == u"free"_s ? Mode::Free : Mode::Fields)
{
}

KeypointFieldsModel::~KeypointFieldsModel()
{
    // Waiting tasks wake up, see the model gone and stop.
    for (const auto& task : {m_assembleTask, m_schemaTask, m_saveTask}) {
        if (task)
            task->cancel();
    }
}

// --- State ------------------------------------------------------------------------------------

void KeypointFieldsModel::setMode(Mode value)
{
    if (value == m_mode)
        return;
    const Mode old = m_mode;
    m_mode = value;
    UserDefaults::setString(modeKey, toText(value));
    NativeLog::write(u"keypoints: way "_s + toText(old) + u" -> "_s + toText(value));
    emit changed();
}

// Unlike setMode this leaves the user defaults alone, so a self-check run does not change the way
// the user chose.
void KeypointFieldsModel::setSelftestMode(std::optional<Mode> value)
{
    if (value == m_selftestMode)
        return;
    m_selftestMode = value;
    emit changed();
}

void KeypointFieldsModel::setUseChoice(const std::optional<QString>& value)
{
    if (value == m_useChoice)
        return;
    m_useChoice = value;
    emit changed();
    // Forced, because the schema shown or still being fetched may belong to the previous choice.
    refreshSchema(true);
}

void KeypointFieldsModel::setPreviewShown(bool value)
{
    if (value == m_previewShown)
        return;
    m_previewShown = value;
    emit changed();
}

KeypointFieldsModel::Mode KeypointFieldsModel::way() const
{
    if (m_selftestMode)
        return *m_selftestMode;
    if (m_externalTextShown)
        return Mode::Free;
    return m_mode;
}

QString KeypointFieldsModel::shownUse() const
{
    // The schema comes before the choice because the fields on show belong to it. After a switch
    // from use A to use B, typing still goes to A until the schema of B arrives.
    if (m_schema)
        return m_schema->use;
    if (m_useChoice)
        return *m_useChoice;
    if (const std::optional<QString> use = vavadUse())
        return *use;
    return u"general"_s;
}

QMap<QString, QString> KeypointFieldsModel::values(const QString& use) const
{
    return m_valuesByUse.value(use);
}

bool KeypointFieldsModel::fieldsInUse() const
{
    return m_schema && isCloud() && way() == Mode::Fields && isKeypointForm();
}

// Looser than fieldsInUse: the input form is not asked, so the fields can show while no assembly
// is allowed.
bool KeypointFieldsModel::showsFields() const
{
    return m_schema && way() == Mode::Fields;
}

std::optional<QString> KeypointFieldsModel::assembledError() const
{
    return m_assembled ? m_assembled->error : std::nullopt;
}

void KeypointFieldsModel::statusChanged()
{
    if (isCloud()) {
        refreshSchema(false);
        return;
    }
    // A request still out would bring the fields back for an engine that has none.
    if (m_schemaTask) {
        m_schemaTask->cancel();
        m_schemaTask.reset();
    }
    // Cleared with the request, so no use counts as asked for once the engine stops being a cloud
    // one.
    m_requestedUse.reset();
    if (m_schema) {
        m_schema.reset();
        emit changed();
    }
}

// --- The schema -------------------------------------------------------------------------------

void KeypointFieldsModel::refreshSchema(bool force)
{
    if (!backend() || !isCloud())
        return;
    // None means that neither the user nor the style names a use, and the engine is asked without
    // one.
    const std::optional<QString> wanted = m_useChoice ? m_useChoice : vavadUse();
    if (!force) {
        if (m_schemaTask) {
            // Status reads arrive repeatedly; a request already out for the same use is left to
            // finish instead of being restarted.
            if (m_requestedUse == wanted)
                return;
        } else if (m_schema) {
            if (wanted && *wanted == m_schema->use)
                return;
            // With no use wanted, the schema stays if it is the style's own. One with use A and
            // current use B is left over from an earlier choice and is fetched again.
            if (!wanted && (!m_schema->currentUse || m_schema->use == *m_schema->currentUse))
                return;
        }
    }
    m_requestedUse = wanted;
    // The older run finds its own handle cancelled and drops its answer, so a slow reply cannot
    // replace the schema of a later request.
    if (m_schemaTask)
        m_schemaTask->cancel();
    m_schemaTask = std::make_shared<TaskHandle>(this);
    DetachedTask::start(u"key-point schema"_s, runSchema(wanted, m_schemaTask));
}

QCoro::Task<void> KeypointFieldsModel::runSchema(std::optional<QString> use, std::shared_ptr<TaskHandle> handle)
{
    QPointer<KeypointFieldsModel> self(this);
    Backend* client = backend();
    if (!client)
        co_return;
    std::optional<KPSchema> answer;
    bool answered = true;
    try {
        answer = co_await client->kpSchema(use);
    } catch (const std::exception&) {
        answered = false;
    }
    // This return must come before the reset below: after a cancel, m_schemaTask may already hold
    // a newer request.
    if (!self || handle->cancelled())
        co_return;
    m_schemaTask.reset();
    if (!answered) {
        // A failed request counts as no schema, which takes the fields away; a later status read
        // asks again.
        setSchemaAnswer(std::nullopt);
        co_return;
    }
    setSchemaAnswer(std::move(answer));
}

void KeypointFieldsModel::setSchemaAnswer(std::optional<KPSchema> answer)
{
    if (!answer) {
        if (!m_schema)
            return;
        m_schema.reset();
        emit changed();
        scheduleAssemble();
        return;
    }
    // An equal answer stays silent, so a repeated fetch neither redraws the fields nor starts an
    // assembly.
    if (answer == m_schema)
        return;
    m_schema = std::move(answer);
    NativeLog::write(u"keypoints: fields for "_s + m_schema->use + u" ("_s + QString::number(m_schema->fields.size())
                     + u"), the style's use "_s + m_schema->currentUse.value_or(u"-"_s));
    emit changed();
    scheduleAssemble();
}

// --- Typing -----------------------------------------------------------------------------------

KeypointFieldsModel::Binding::Binding(KeypointFieldsModel* model, QString use, QString field)
    : m_model(model)
    , m_use(std::move(use))
    , m_field(std::move(field))
{
}

QString KeypointFieldsModel::Binding::get() const
{
    return m_model ? m_model->m_valuesByUse.value(m_use).value(m_field) : QString();
}

void KeypointFieldsModel::Binding::set(const QString& text) const
{
    if (m_model)
        m_model->writeValue(m_use, m_field, text);
}

KeypointFieldsModel::Binding KeypointFieldsModel::binding(const KPField& field)
{
    // The use is fixed here. A binding made before the schema changes goes on writing to the use
    // it was made for.
    return Binding(this, shownUse(), field.id);
}

void KeypointFieldsModel::writeValue(const QString& use, const QString& field, const QString& text)
{
    const auto fields = m_valuesByUse.constFind(use);
    const bool had = fields != m_valuesByUse.constEnd() && fields->contains(field);
    if (had && fields->value(field) == text)
        return;
    // A field never written reads as empty: writing "" there changes nothing.
    if (!had && text.isEmpty())
        return;
    // Emptying a field that was written before stores "" and keeps the key, so the change is
    // assembled and saved like any other text.
    m_valuesByUse[use][field] = text;
    m_convertedNote = false;
    emit changed();
    scheduleAssemble();
    scheduleSave();
}

void KeypointFieldsModel::typeForSelftest(const QString& fieldID, const QString& text)
{
    if (!m_schema)
        return;
    for (const KPField& field : m_schema->fields) {
        if (field.id == fieldID) {
            // Goes through the same binding as real typing, so assembly and saving follow as they
            // would for the user. An unknown field id changes nothing.
            binding(field).set(text);
            return;
        }
    }
}

// --- Assembly ---------------------------------------------------------------------------------

void KeypointFieldsModel::scheduleAssemble()
{
    if (!fieldsInUse())
        return;
    // Raised before the wait, not when the request goes out: goFree reads it to learn that the
    // draft may lag behind the typing.
    m_assemblePending = true;
    if (m_assembleTask)
        m_assembleTask->cancel();
    // Each call starts the delay afresh, so a run of quick keystrokes leads to one assembly after
    // the last of them.
    m_assembleTask = std::make_shared<TaskHandle>(this);
    DetachedTask::start(u"key-point assembly"_s, runAssemble(m_assembleTask));
}

QCoro::Task<void> KeypointFieldsModel::runAssemble(std::shared_ptr<TaskHandle> handle)
{
    QPointer<KeypointFieldsModel> self(this);
    co_await handle->sleep(timings.assembleDelay);
    if (!self || handle->cancelled())
        co_return;
    co_await assemble(handle);
}

// The pending flag stays as it was; when putTogether calls this, the assembly it starts next
// clears the flag.
void KeypointFieldsModel::cancelAssembly()
{
    if (m_assembleTask) {
        m_assembleTask->cancel();
        m_assembleTask.reset();
    }
}

QCoro::Task<bool> KeypointFieldsModel::putTogether()
{
    // Whoever assembles now owns the assembly; an older one, waiting or sent, is dropped.
    cancelAssembly();
    m_assembleTask = std::make_shared<TaskHandle>(this);
    // This is a plain function that returns the task, so the older assembly is already cancelled
    // when the call returns.
    return assemble(m_assembleTask);
}

QCoro::Task<bool> KeypointFieldsModel::assemble(std::shared_ptr<TaskHandle> handle)
{
    QPointer<KeypointFieldsModel> self(this);
    Backend* client = backend();
    // Nothing to assemble counts as success, since false is kept for an engine that refused or was
    // not reached.
    if (!fieldsInUse() || !client) {
        m_assemblePending = false;
        co_return true;
    }
    // Copied, because the schema can be replaced or dropped while the answer is awaited.
    const QString use = m_schema->use;
    std::optional<KPAssembled> answer;
    bool answered = true;
    try {
        answer = co_await client->kpAssemble(use, values(use));
    } catch (const std::exception&) {
        answered = false;
    }
    // A newer assembly cancelled this one and owns the pending flag now.
    if (!self || handle->cancelled())
        co_return true;
    m_assemblePending = false;
    if (m_assembleTask == handle)
        m_assembleTask.reset();
    // A failure leaves the previous draft and the input box untouched.
    if (!answered || !answer)
        co_return false;
    // The user may have gone to free writing or another use meanwhile. The answer is then dropped,
    // so it cannot overwrite the box.
    if (!fieldsInUse() || shownUse() != use)
        co_return true;
    m_assembled = std::move(answer);
    if (currentInput() != m_assembled->text)
        setInput(m_assembled->text);
    // Recorded even when the box already held this text: formChanged and mergeStored compare the
    // box with it to tell a mirrored draft from the user's own writing.
    m_mirrored = m_assembled->text;
    emit changed();
    co_return true;
}

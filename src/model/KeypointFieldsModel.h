#pragma once

#include "engine/answers/KPAssembled.h"
#include "engine/answers/KPSchema.h"
#include "engine/answers/KPStoredValues.h"
#include "model/KeypointTimings.h"

#include <QCoroTask>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Backend;
class TaskHandle;

// Key-point input: the user fills named fields of one use, the engine assembles a draft from
// them, and the draft is mirrored into the window's input box, which is what the rewrite sends.
// The values are kept per account on the engine. Only with a cloud engine and the "keypoints"
// input form; otherwise the model shows no schema and does nothing.
//
// The owner reaches in through the closures below; the model never refers to its owner.
class KeypointFieldsModel : public QObject
{
    Q_OBJECT
public:
    enum class Mode { Fields, Free };
    static QString toText(Mode mode);
    // Nothing is left once white space and line breaks are trimmed from both ends.
    static bool isBlank(const QString& text) { return text.trimmed().isEmpty(); }

    // One field's text of one use; made for the use shown at the time it is made.
    class Binding
    {
    public:
        Binding(KeypointFieldsModel* model, QString use, QString field);
        QString get() const;
        // Equal text is never written back; another text is stored, then assembled and saved.
        void set(const QString& text) const;
        const QString& use() const { return m_use; }
        const QString& field() const { return m_field; }

    private:
        QPointer<KeypointFieldsModel> m_model;
        QString m_use;
        QString m_field;
    };

    // Reads the way from "rariz.kivo.vavad.keypointMode".
    KeypointFieldsModel();
    ~KeypointFieldsModel() override;

    // --- The owner's closures (installed once, each holding the owner weakly) ------------------

    std::function<Backend*()> backend = [] { return nullptr; };
    // The key-point use of the current style, from the latest status.
    std::function<std::optional<QString>()> vavadUse = [] { return std::nullopt; };
    std::function<bool()> isCloud = [] { return false; };
    std::function<bool()> isKeypointForm = [] { return false; };
    std::function<QString()> currentInput = [] { return QString(); };
    std::function<void(const QString&)> setInput = [](const QString&) {};

    // The waits; tests shorten them.
    KeypointTimings timings;

    // --- Published state ---------------------------------------------------------------------

    Mode mode() const { return m_mode; }
    const std::optional<Mode>& selftestMode() const { return m_selftestMode; }
    void setSelftestMode(std::optional<Mode> value);
    bool externalTextShown() const { return m_externalTextShown; }
    const std::optional<KPSchema>& schema() const { return m_schema; }
    // None follows the style's use. A different value asks for the schema again.
    const std::optional<QString>& useChoice() const { return m_useChoice; }
    void setUseChoice(const std::optional<QString>& value);
    const KPValues& valuesByUse() const { return m_valuesByUse; }
    const std::optional<KPAssembled>& assembled() const { return m_assembled; }
    bool previewShown() const { return m_previewShown; }
    void setPreviewShown(bool value);
    bool convertedNote() const { return m_convertedNote; }
    bool replaceOffered() const { return m_replaceOffered; }

    // --- Derived -----------------------------------------------------------------------------

    // The way in effect: the self-check override, else free while outside text shows, else mode.
    Mode way() const;
    // The schema's use, else the use chosen, else the style's use, else "general".
    QString shownUse() const;
    QMap<QString, QString> values(const QString& use) const;
    // A schema shows, the engine is cloud, the way is fields and the form is "keypoints".
    bool fieldsInUse() const;
    // A schema shows and the fields are the way in effect.
    bool showsFields() const;
    // The engine's verdict on the last assembled draft ("too_short", "too_long", ...).
    std::optional<QString> assembledError() const;
    bool storedLoaded() const { return m_storedLoaded; }
    const std::optional<QString>& storedOwner() const { return m_storedOwner; }
    qint64 storeEpoch() const { return m_storeEpoch; }
    bool assemblePending() const { return m_assemblePending; }

    // --- Operations ----------------------------------------------------------------------------

    // After every status read that succeeded.
    void statusChanged();
    // After every status read while the account is known; reads the kept values once per account.
    QCoro::Task<void> readStored();
    // Forgets everything of the account (sign-out, or a save refused for another owner).
    void forgetAccount();
    // The engine deleted the history and with it the kept values; the account stays.
    void storedCleared();
    // The user switched the input form.
    void formChanged();
    // Outside text is about to fill the input box: free writing comes into effect.
    void showFreeForExternalText();
    // Assembles now and mirrors the draft; false when the engine refused or was not reached.
    QCoro::Task<bool> putTogether();
    // Drops a scheduled assembly (the rewrite button assembles at once instead).
    void cancelAssembly();
    void refreshSchema(bool force);
    Binding binding(const KPField& field);
    void goFree();
    void finishGoFree();
    void goFields();
    void replaceWithAssembled();
    void scheduleAssemble();
    void scheduleSave();
    // The HTTP status of the save, 0 when nothing was sent or no answer came. Without an epoch the
    // current one.
    QCoro::Task<int> saveNow(std::optional<qint64> epoch = std::nullopt);

    // --- Self-check hooks ----------------------------------------------------------------------

    void clearForSelftest();
    void typeForSelftest(const QString& fieldID, const QString& text);
    QCoro::Task<bool> waitForSchema(double seconds);

signals:
    void changed();

private:
    void setMode(Mode value);
    void writeValue(const QString& use, const QString& field, const QString& text);
    void setSchemaAnswer(std::optional<KPSchema> answer);
    QCoro::Task<void> runSchema(std::optional<QString> use, std::shared_ptr<TaskHandle> handle);
    QCoro::Task<void> runAssemble(std::shared_ptr<TaskHandle> handle);
    QCoro::Task<bool> assemble(std::shared_ptr<TaskHandle> handle);
    QCoro::Task<void> runSave(qint64 epoch, std::chrono::milliseconds wait, std::shared_ptr<TaskHandle> handle);
    QCoro::Task<void> goFreeAfterAssembly();
    void mergeStored(const KPStoredValues& stored);
    void dropSaveTask();

    Mode m_mode = Mode::Fields;
    std::optional<Mode> m_selftestMode;
    bool m_externalTextShown = false;
    std::optional<KPSchema> m_schema;
    std::optional<QString> m_useChoice;
    KPValues m_valuesByUse;
    std::optional<KPAssembled> m_assembled;
    bool m_previewShown = false;
    bool m_convertedNote = false;
    bool m_replaceOffered = false;
    QString m_offerText;
    QString m_lastConverted;
    QString m_mirrored;
    std::shared_ptr<TaskHandle> m_assembleTask;
    std::shared_ptr<TaskHandle> m_schemaTask;
    std::optional<QString> m_requestedUse;
    QString m_freeText;
    bool m_assemblePending = false;
    std::optional<QString> m_storedOwner;
    bool m_storedLoaded = false;
    qint64 m_storeEpoch = 0;
    bool m_reading = false;
    std::shared_ptr<TaskHandle> m_saveTask;
};

#pragma once

#include "engine/answers/OnbUpload.h"
#include "training/GuideRules.h"
#include "training/Onboarding.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// The session model's write-route, upload-route, masking, guide and training-start members that
// the screens call, in one place. Members the model does not have yet answer as a model that
// offers nothing (no way back, no band, nothing can be sent), so their controls stay disabled.
namespace OnbCalls {

// Write route.
void pick(Onboarding& model, const QString& use);
void submit(Onboarding& model);
void textChanged(Onboarding& model);
void swapTopic(Onboarding& model);
bool canGoNext(const Onboarding& model);
std::optional<Onboarding::WayBack> wayBack(const Onboarding& model);
void goBack(Onboarding& model);

// Guide, another use and new sessions.
std::optional<GuideRules::Band> band(const Onboarding& model, bool trainingDone, bool trainingFailed);
std::optional<QString> bandProgressLine(const Onboarding& model);
std::optional<QString> heldBadge(const Onboarding& model, const QString& use);
QString statusChars(const Onboarding& model);
bool wayBackBusy(const Onboarding& model);
bool canStartOver(const Onboarding& model);
void startOver(Onboarding& model);
bool offersAnotherUse(const Onboarding& model, const std::optional<QDateTime>& doneAt);
void startNewSession(Onboarding& model);

// Training start, failure and consent.
bool canRetryTraining(const Onboarding& model);
void reallyRetryTraining(Onboarding& model);
bool canAddWriting(const Onboarding& model);
void addWritingAfterFailure(Onboarding& model);
void recheckConsent(Onboarding& model);
void recheckRefusal(Onboarding& model);

// Upload route.
void addFiles(Onboarding& model, const QList<QUrl>& urls);
void addPaste(Onboarding& model);
void pasteChanged(Onboarding& model);
void removeFile(Onboarding& model, qint64 n);
void setSender(Onboarding& model, const QString& addr, bool on);
void setUseStored(Onboarding& model, bool on);
bool canStartUpload(const Onboarding& model);
void reallyStartUpload(Onboarding& model);
bool needsMoreThanLastRun(const Onboarding& model);
bool offersUseStored(const Onboarding& model);

// Masking.
void setMaskSheetOpen(Onboarding& model, bool open);
void keepMasked(Onboarding& model, const OnbMaskedItem& item, bool keep);
void addMaskWord(Onboarding& model, const QString& word, const QString& kind, std::function<void()> done);
void removeMaskWord(Onboarding& model, const OnbMaskWord& word);
// Answers through `answer` (none when the model cannot tell), on the GUI thread.
void maskedLeft(Onboarding& model, const QString& word, std::function<void(std::optional<qint64>)> answer);

} // namespace OnbCalls

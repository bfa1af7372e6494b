/*
 * Answers the screens' calls as a model with nothing to offer: actions return without touching the
 * model, and questions give false, no value or an empty string. Two functions do more:
 * wayBackBusy() reads the model's state, and maskedLeft() calls its callback.
 */
#include "onboarding/OnbCalls.h"

namespace OnbCalls {

void pick(Onboarding&, const QString&) {}
void submit(Onboarding&) {}
void textChanged(Onboarding&) {}
void swapTopic(Onboarding&) {}
bool canGoNext(const Onboarding&) { return false; }
std::optional<Onboarding::WayBack> wayBack(const Onboarding&) { return std::nullopt; }
void goBack(Onboarding&) {}

std::optional<GuideRules::Band> band(const Onboarding&, bool, bool) { return std::nullopt; }
std::optional<QString> bandProgressLine(const Onboarding&) { return std::nullopt; }
std::optional<QString> heldBadge(const Onboarding&, const QString&) { return std::nullopt; }
QString statusChars(const Onboarding&) { return {}; }
// One of the three activities is enough to count as busy: a model that is importing but not
// sending gives true.
bool wayBackBusy(const Onboarding& model) { return model.sending() || model.importing() || model.maskBusy(); }
bool canStartOver(const Onboarding&) { return false; }
void startOver(Onboarding&) {}
bool offersAnotherUse(const Onboarding&, const std::optional<QDateTime>&) { return false; }
void startNewSession(Onboarding&) {}

bool canRetryTraining(const Onboarding&) { return false; }
void reallyRetryTraining(Onboarding&) {}
bool canAddWriting(const Onboarding&) { return false; }
void addWritingAfterFailure(Onboarding&) {}
void recheckConsent(Onboarding&) {}
void recheckRefusal(Onboarding&) {}

void addFiles(Onboarding&, const QList<QUrl>&) {}
void addPaste(Onboarding&) {}
void pasteChanged(Onboarding&) {}
void removeFile(Onboarding&, qint64) {}
void setSender(Onboarding&, const QString&, bool) {}
void setUseStored(Onboarding&, bool) {}
bool canStartUpload(const Onboarding&) { return false; }
void reallyStartUpload(Onboarding&) {}
bool needsMoreThanLastRun(const Onboarding&) { return false; }
bool offersUseStored(const Onboarding&) { return false; }

void setMaskSheetOpen(Onboarding&, bool) {}
void keepMasked(Onboarding&, const OnbMaskedItem&, bool) {}
// The callback is dropped without being called, so nothing a caller puts into it happens.
void addMaskWord(Onboarding&, const QString&, const QString&, std::function<void()>) {}
void removeMaskWord(Onboarding&, const OnbMaskWord&) {}
void maskedLeft(Onboarding&, const QString&, std::function<void(std::optional<qint64>)> answer)
{
    // Called before maskedLeft() returns, on the caller's own thread, so the caller's state must
    // be ready by then. An empty function would throw here.
    answer(std::nullopt);
}

} // namespace OnbCalls

/*
 * Shows a word-wrapped secondary caption whose text is looked up again in the model's strings each
 * time the model reports a change. The label never shows or hides itself: due() is static, so the
 * question can be asked without an instance.
 */
#include "window/WritingLangNoteLine.h"

#include "core/AppLanguage.h"
#include "model/AppModel.h"
#include "widgets/ViewSync.h"
#include "window/TextStyles.h"

using namespace Qt::StringLiterals;

WritingLangNoteLine::WritingLangNoteLine(AppModel& model, QWidget* parent)
    : QLabel(parent)
    , m_model(model)
{
    setObjectName(u"input-writing-lang-note"_s);
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    TextStyles::apply(this, TextStyles::Style::Caption);
    TextStyles::secondary(this);
    connect(&m_model, &AppModel::changed, this, &WritingLangNoteLine::refresh);
    // The signal reports later changes only, so the first text is set here.
    refresh();
}

bool WritingLangNoteLine::due(const AppModel& model)
{
    return model.writingLang() != AppLanguage::current();
}

void WritingLangNoteLine::refresh()
{
    ViewSync::text(this, m_model.strings().t(m_model.formKey(u"input_writing_lang_note"_s)));
}

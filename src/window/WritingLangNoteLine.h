#pragma once

#include <QLabel>

class AppModel;

// The note that the writing language differs from the application's language.
class WritingLangNoteLine : public QLabel
{
    Q_OBJECT

public:
    explicit WritingLangNoteLine(AppModel& model, QWidget* parent = nullptr);

    // The note is due: the writing language is not the application's language.
    static bool due(const AppModel& model);

    void refresh();

private:
    AppModel& m_model;
};

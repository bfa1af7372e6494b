#pragma once

#include <QTabWidget>

class AppModel;

// The main window's root view: the rewrite screen and the style-training screens as two tabs,
// following the model's tab. The screens themselves are empty pages for now.
class ContentView : public QTabWidget
{
    Q_OBJECT

public:
    explicit ContentView(AppModel& model, QWidget* parent = nullptr);

private:
    void refresh();
    void setTabTextIfChanged(int index, const QString& text);

    AppModel& m_model;
};

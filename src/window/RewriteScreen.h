#pragma once

#include <QWidget>

class AppModel;
class DraftPane;
class QSplitter;
class ResultPane;

// The rewrite tab: the input and result panes side by side, the history under them.
class RewriteScreen : public QWidget
{
    Q_OBJECT

public:
    explicit RewriteScreen(AppModel& model, QWidget* parent = nullptr);

private:
    QSplitter* m_split = nullptr;
    DraftPane* m_draft = nullptr;
    ResultPane* m_result = nullptr;
};
